/*
 * Declares a look that paints a toggle from a single image, two variants of it that differ only in
 * the image they load, and two button classes that each attach one variant.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// Toggles drawn as their on-image over the panel art while on and enabled; nothing otherwise.
class ToggleImageLookAndFeel : public juce::LookAndFeel_V3 {
public:
    explicit ToggleImageLookAndFeel(juce::Image onImage);

    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

private:
    // Kept at its own size; drawing stretches it to the button's bounds.
    juce::Image onImage;
};

class ToggleButtonLookAndFeel : public ToggleImageLookAndFeel {
public:
    ToggleButtonLookAndFeel();
};

class ToggleSwitchLookAndFeel : public ToggleImageLookAndFeel {
public:
    ToggleSwitchLookAndFeel();
};

class ToggleButton : public juce::ToggleButton {
public:
    explicit ToggleButton(const juce::String& name);
    ~ToggleButton() override;
};

class ToggleSwitch : public juce::ToggleButton {
public:
    explicit ToggleSwitch(const juce::String& name);
    ~ToggleSwitch() override;
};

} // namespace halvox
