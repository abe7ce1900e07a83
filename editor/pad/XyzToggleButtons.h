#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace halvox {

// Draws a view button as its on-image while it is on and enabled, and nothing otherwise:
// the pad's background already carries the unlit buttons.
class XyzToggleButtonLookAndFeel : public juce::LookAndFeel_V3 {
public:
    XyzToggleButtonLookAndFeel(const char* imageData, std::size_t imageSize);

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    // Only the data block is kept; the image comes from JUCE's image cache when drawn.
    const char* imageData;
    std::size_t imageSize;
};

// The three view buttons of the XY pad, each dressed with its own on-image.
class XyToggleButton : public juce::ToggleButton {
public:
    XyToggleButton();
    ~XyToggleButton() override;
};

class XzToggleButton : public juce::ToggleButton {
public:
    XzToggleButton();
    ~XzToggleButton() override;
};

class ZyToggleButton : public juce::ToggleButton {
public:
    ZyToggleButton();
    ~ZyToggleButton() override;
};

} // namespace halvox
