#pragma once

#include "editor/widgets/SliderTextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// Knobs: the lights image lit by angle up to the pointer (or, centred, between the top and
// the pointer), the indicator image drawn pointing up and turned to the value.
class RotarySliderLookAndFeel : public juce::LookAndFeel_V3 {
public:
    RotarySliderLookAndFeel(const void* indicatorData, int indicatorSize, const void* lightsData, int lightsSize,
                            bool centred);

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                          float endAngle, juce::Slider&) override;

private:
    juce::Image indicator;
    juce::Image lights;
    bool centred;
};

// Rotary with horizontal and vertical drag, stopping at its ends, without a text box or
// keyboard focus; double click (or Alt-click) returns to the given value.
class RotarySlider : public juce::Slider {
public:
    ~RotarySlider() override;

protected:
    RotarySlider(const juce::String& name, juce::LookAndFeel& look, double minimum, double maximum,
                 double doubleClickValue, float startAngle, float endAngle);
};

class RotarySliderCenteredSmall : public RotarySlider {
public:
    explicit RotarySliderCenteredSmall(const juce::String& name);
};

class RotarySliderSmall : public RotarySlider {
public:
    explicit RotarySliderSmall(const juce::String& name);
};

class RotarySliderSmallFilterFrequency : public RotarySlider {
public:
    explicit RotarySliderSmallFilterFrequency(const juce::String& name);
};

// Its bottom reads "-inf".
class RotarySliderSmallGain : public RotarySlider, public IStringValueConverter {
public:
    explicit RotarySliderSmallGain(const juce::String& name);

    juce::String valueToString(double value, int decimals) const override;
};

class RotarySliderGain : public RotarySlider {
public:
    explicit RotarySliderGain(const juce::String& name);
};

} // namespace halvox
