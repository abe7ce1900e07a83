#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox::test {

// What a component draws, alone, into a transparent image of its size (times scale).
inline juce::Image paintOf(juce::Component& component, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(float(component.getWidth()) * scale),
                      juce::roundToInt(float(component.getHeight()) * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
    return image;
}

// Pixel for pixel the same image.
inline bool sameImages(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// PNG data of an image, kept alive for the whole run: JUCE's image cache knows embedded
// images by their address, so test images must never share one.
inline const juce::MemoryBlock& keptPngOf(const juce::Image& image)
{
    static juce::OwnedArray<juce::MemoryBlock> kept;
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return *kept.add(new juce::MemoryBlock(out.getData(), out.getDataSize()));
}

inline juce::Image filledImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// Premultiplied pixels: a cleared pixel must be all zero, not just transparent.
inline bool isTransparentBlack(const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    const juce::uint8* p = data.getPixelPointer(x, y);
    for (int i = 0; i < data.pixelStride; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

} // namespace halvox::test
