#pragma once

#include "editor/widgets/ToggleButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace halvox {

// Draws a view button as its on-image while it is on and enabled, and nothing otherwise:
// the panel's art already carries the unlit buttons. The image is the data block's entry in
// JUCE's image cache.
class XyzToggleButtonLookAndFeel : public ToggleImageLookAndFeel {
public:
    XyzToggleButtonLookAndFeel(const char* imageData, std::size_t imageSize);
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
