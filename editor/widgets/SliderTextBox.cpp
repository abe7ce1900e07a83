#include "editor/widgets/SliderTextBox.h"

#include <algorithm>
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
    label.setColour(juce::Label::textColourId, colour);
    label.setColour(juce::Label::textWhenEditingColourId, colour);
    // The label hands its explicit colours to the editor it opens.
    label.setColour(juce::TextEditor::highlightColourId, colour);
    label.onEditorShow = [this] {
        if (auto* editor = label.getCurrentTextEditor())
            editor->setInputRestrictions(0, "-.0123456789");
    };
    label.onTextChange = [this] { textEdited(); };
    label.setEnabled(slider.isEnabled());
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

std::optional<double> SliderTextBox::parse(const juce::String& text, double minimum, double maximum)
{
    const juce::String trimmed = text.trim();
    if (trimmed.equalsIgnoreCase("-inf"))
        return minimum;

    // The number is the longest leading sign, digits and single point; it ends at anything else.
    const auto* p = trimmed.toRawUTF8();
    size_t end = 0, digits = 0;
    if (p[end] == '-' || p[end] == '+')
        ++end;
    bool point = false;
    for (;; ++end) {
        if (p[end] >= '0' && p[end] <= '9')
            ++digits;
        else if (p[end] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return std::nullopt;
    const double value = juce::String(p, end).getDoubleValue();
    return std::clamp(value, minimum, maximum);
}

void SliderTextBox::updateText() { label.setText(formatter(slider.getValue(), decimals), juce::dontSendNotification); }

void SliderTextBox::textEdited()
{
    const auto value = parse(label.getText(), slider.getMinimum(), slider.getMaximum());
    if (value && *value != slider.getValue())
        slider.setValue(*value, juce::sendNotificationSync);
    // Shows the slider's value again: a text without a number, the unchanged value, or a
    // value the slider rounded to its interval.
    updateText();
}

void SliderTextBox::sliderValueChanged(juce::Slider*) { updateText(); }

void SliderTextBox::componentEnablementChanged(juce::Component&) { label.setEnabled(slider.isEnabled()); }

void SliderTextBox::resized() { label.setBounds(getLocalBounds().withTrimmedTop(1)); }

} // namespace halvox::dynamic
