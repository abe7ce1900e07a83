#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvox {

// A slider that words its own values (the gain knobs write "-inf" at their bottom).
class IStringValueConverter {
public:
    virtual ~IStringValueConverter() = default;
    virtual juce::String valueToString(double value, int decimals) const = 0;
};

namespace dynamic {

// An editable value box bound to a slider: it shows the slider's value and sets the slider
// to what the user types (read by readTypedNumber).
class SliderTextBox : public juce::Component, private juce::Slider::Listener, private juce::ComponentListener {
public:
    using Formatter = std::function<juce::String(double value, int decimals)>;

    // An empty formatter stands for defaultFormatter.
    SliderTextBox(juce::Slider& slider, int decimals, Formatter formatter, juce::Colour colour, const juce::Font& font,
                  float fontHeight);
    ~SliderTextBox() override;

    // The value with that many decimals; with none, to the nearest integer (halves to even).
    static juce::String defaultFormatter(double value, int decimals);

    juce::Label& getLabel() { return label; }

    void resized() override;

private:
    void sliderValueChanged(juce::Slider*) override;
    void componentEnablementChanged(juce::Component&) override;
    void updateText();
    void textEdited();

    juce::Slider& slider;
    juce::Label label;
    int decimals;
    Formatter formatter;
    juce::Font font;
};

} // namespace dynamic
} // namespace halvox
