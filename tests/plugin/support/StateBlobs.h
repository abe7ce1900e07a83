#pragma once

// State blobs no writer of ours would make, for the loaders to refuse.

#include <juce_core/juce_core.h>

namespace halvox::test {

// JUCE's binary XML framing around a text that opens depth elements inside the given root tag
// and never closes them: nested deeper than JUCE's recursive parser can safely go.
inline juce::MemoryBlock deeplyNestedStateBlob(const char* rootTag, int depth)
{
    juce::MemoryOutputStream text;
    text << rootTag;
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out(blob, false); // trims the block to what it wrote when it goes
        out.writeInt(0x21324356);
        out.writeInt(int(text.getDataSize()));
        out.write(text.getData(), text.getDataSize());
        out.writeByte(0);
    }
    return blob;
}

} // namespace halvox::test
