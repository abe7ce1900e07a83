#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace halvox {

// A copy of an image, never shared with it (so that masking leaves the image cache alone),
// with an alpha channel.
juce::Image privateArgbCopy(const juce::Image& image);

// Clears every pixel of an ARGB image for which cleared(x, y) holds. JUCE keeps pixels
// premultiplied, so a cleared pixel is transparent black, all four channels 0.
template <typename Predicate>
void clearPixelsWhere(juce::Image& image, Predicate&& cleared)
{
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (cleared(x, y))
                std::memset(data.getPixelPointer(x, y), 0, size_t(data.pixelStride));
}

} // namespace halvox
