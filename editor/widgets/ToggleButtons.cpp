/*
 * Draws two kinds of toggle as a picture that appears only while the toggle is on and enabled.
 * Both button constructors run through one helper that sets the name, clears the text, refuses
 * keyboard focus and attaches a look shared by that kind, and both destructors detach it again.
 */
#include "editor/widgets/ToggleButtons.h"

#include <BinaryData.h>

namespace halvox {

namespace {

// One look per class for all its instances, built on first use.
ToggleButtonLookAndFeel& buttonLook()
{
    static ToggleButtonLookAndFeel look;
    return look;
}

ToggleSwitchLookAndFeel& switchLook()
{
    static ToggleSwitchLookAndFeel look;
    return look;
}

void dress(juce::ToggleButton& button, const juce::String& name, juce::LookAndFeel& look)
{
    button.setName(name);
    button.setButtonText({});
    button.setWantsKeyboardFocus(false);
    button.setLookAndFeel(&look);
}

} // namespace

ToggleImageLookAndFeel::ToggleImageLookAndFeel(juce::Image image) : onImage(std::move(image)) {}

void ToggleImageLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    if (button.getToggleState() && button.isEnabled())
        g.drawImage(onImage, button.getLocalBounds().toFloat());
}

ToggleButtonLookAndFeel::ToggleButtonLookAndFeel()
    : ToggleImageLookAndFeel(juce::ImageCache::getFromMemory(BinaryData::buttonA_on_png, BinaryData::buttonA_on_pngSize))
{
}

ToggleSwitchLookAndFeel::ToggleSwitchLookAndFeel()
    : ToggleImageLookAndFeel(juce::ImageCache::getFromMemory(BinaryData::buttonB_on_png, BinaryData::buttonB_on_pngSize))
{
}

ToggleButton::ToggleButton(const juce::String& name) { dress(*this, name, buttonLook()); }
// JUCE components hold a look by pointer without owning it, and a look must not be destroyed while
// a component still refers to it, so the button lets go first.
ToggleButton::~ToggleButton() { setLookAndFeel(nullptr); }

ToggleSwitch::ToggleSwitch(const juce::String& name) { dress(*this, name, switchLook()); }
ToggleSwitch::~ToggleSwitch() { setLookAndFeel(nullptr); }

} // namespace halvox
