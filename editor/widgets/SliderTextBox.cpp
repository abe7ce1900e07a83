#include "editor/widgets/SliderTextBox.h"

#include "editor/widgets/TypedNumber.h"
#include "editor/widgets/ValueText.h"

#include <cmath>

namespace halvox::dynamic {

SliderTextBox::SliderTextBox(juce::Slider& s, int d, Formatter f, juce::Colour colour, const juce::Font& fontToUse,
                             float fontHeight)
    : slider(s), decimals(d), formatter(f ? std::move(f) : Formatter(&SliderTextBox::defaultFormatter)),
      font(fontToUse.withHeight(fontHeight))
{
    label.setName(slider.getName() + "TextBox");
    label.setFont(font);
    label.setJustificationType(juce::Justification::centred);
    label.setEditable(true, true, false);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    dressValueText(label, colour);
    // The editor takes every key: a key dropped as it is typed would turn the rest into
    // another number ("4,5" into 45). What the text means is decided once it is committed.
    label.onTextChange = [this] { textEdited(); };
    enableValueText(label, slider.isEnabled());
    updateText();
    slider.addListener(this);
    slider.addComponentListener(this);
    addAndMakeVisible(label);
}

SliderTextBox::~SliderTextBox()
{
    slider.removeListener(this);
    slider.removeComponentListener(this);
}

juce::String SliderTextBox::defaultFormatter(double value, int decimals)
{
    if (decimals != 0)
        return juce::String(value, decimals);
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    // A value no 64-bit integer holds (a NaN or an infinity a host sent) is written as it is:
    // converting it would be undefined.
    if (!(std::abs(rounded) < 9.0e18))
        return juce::String(value);
    return juce::String(static_cast<juce::int64>(rounded));
}

void SliderTextBox::updateText() { label.setText(formatter(slider.getValue(), decimals), juce::dontSendNotification); }

void SliderTextBox::textEdited()
{
    const auto value = readTypedNumber(label.getText(), slider.getMinimum(), slider.getMaximum());
    if (value && *value != slider.getValue())
        slider.setValue(*value, juce::sendNotificationSync);
    // Shows the slider's value again: a text without a number, the unchanged value, or a
    // value the slider rounded to its interval.
    updateText();
}

void SliderTextBox::sliderValueChanged(juce::Slider*) { updateText(); }

void SliderTextBox::componentEnablementChanged(juce::Component&) { enableValueText(label, slider.isEnabled()); }

void SliderTextBox::resized() { label.setBounds(getLocalBounds().withTrimmedTop(1)); }

} // namespace halvox::dynamic
