#pragma once

// Writes what editor tests paint into the build's picture folder, to be looked at.

#include "support/Painting.h"

#include "PanelBackground.h"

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

// The component over the panel background at its place on the panel (its bounds are in
// panel coordinates), cropped to the component, at scale.
inline juce::Image paintOnPanel(juce::Component& component, float scale)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(float(component.getWidth()) * scale),
                      juce::roundToInt(float(component.getHeight()) * scale), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    g.addTransform(juce::AffineTransform::scale(scale));
    {
        juce::Graphics::ScopedSaveState panel(g);
        g.setOrigin(-component.getPosition());
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(juce::ImageCache::getFromMemory(PanelBackground::panelBackground_png,
                                                    PanelBackground::panelBackground_pngSize),
                    {0.0f, 0.0f, 960.0f, 420.0f}, juce::RectanglePlacement::stretchToFit);
    }
    component.paintEntireComponent(g, true);
    return image;
}

} // namespace halvox::test
