#include "editor/widgets/ImageMask.h"

namespace halvox {

juce::Image privateArgbCopy(const juce::Image& image)
{
    // convertedToFormat hands back the image itself when it is already ARGB; createCopy never does.
    juce::Image copy = image.createCopy();
    if (copy.isValid() && copy.getFormat() != juce::Image::ARGB)
        copy = copy.convertedToFormat(juce::Image::ARGB);
    return copy;
}

} // namespace halvox
