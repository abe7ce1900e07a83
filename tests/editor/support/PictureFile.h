#pragma once

// Writes what editor tests paint into the build's picture folder, to be looked at.

#include "support/Painting.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace halvox::test {

inline juce::File pictureFile(const std::string& name)
{
    const juce::File folder(HALVOX_PICTURE_DIR);
    folder.createDirectory();
    return folder.getChildFile(name);
}

// True when the PNG was written.
inline bool writePicture(const juce::Image& image, const std::string& name)
{
    const juce::File file = pictureFile(name);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
}

// The component and its children painted at scale onto an opaque backdrop.
inline juce::Image paintOnto(juce::Component& component, juce::Colour backdrop, float scale)
{
    const juce::Image painted = paintOf(component, scale);
    juce::Image image(juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(backdrop);
    g.drawImageAt(painted, 0, 0);
    return image;
}

} // namespace halvox::test
