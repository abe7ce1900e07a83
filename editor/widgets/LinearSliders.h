#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// Linear sliders: the track image is lit up to the thumb, from the start (N = 0) or from
// the centre (N = 1). The images are twice the size at which they are drawn.
template <int N>
class LinearSliderLookAndFeelBase : public juce::LookAndFeel_V3 {
    static_assert(N == 0 || N == 1);

public:
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    virtual juce::Image getThumbImage() const = 0;
    virtual juce::Image getTrackImage() const = 0;
};

extern template class LinearSliderLookAndFeelBase<0>;
extern template class LinearSliderLookAndFeelBase<1>;

class HorizontalSliderLongLookAndFeel : public LinearSliderLookAndFeelBase<0> {
public:
    juce::Image getThumbImage() const override;
    juce::Image getTrackImage() const override;
};

class HorizontalSliderSmallIndicatorLookAndFeel : public LinearSliderLookAndFeelBase<0> {
public:
    juce::Image getThumbImage() const override;
    juce::Image getTrackImage() const override;
};

class HorizontalSliderLongCenteredLookAndFeel : public LinearSliderLookAndFeelBase<1> {
public:
    juce::Image getThumbImage() const override;
    juce::Image getTrackImage() const override;
};

class VerticalSliderLongCenteredLookAndFeel : public LinearSliderLookAndFeelBase<1> {
public:
    juce::Image getThumbImage() const override;
    juce::Image getTrackImage() const override;
};

// No text box and no keyboard focus; ranges are set by the panel.
class LinearSlider : public juce::Slider {
public:
    ~LinearSlider() override;

protected:
    LinearSlider(const juce::String& name, juce::Slider::SliderStyle style, juce::LookAndFeel& look);
};

class HorizontalSliderLong : public LinearSlider {
public:
    explicit HorizontalSliderLong(const juce::String& name);
};

class HorizontalSliderSmallIndicator : public LinearSlider {
public:
    explicit HorizontalSliderSmallIndicator(const juce::String& name);
};

class HorizontalSliderLongCentered : public LinearSlider {
public:
    explicit HorizontalSliderLongCentered(const juce::String& name);
};

class VerticalSliderLongCentered : public LinearSlider {
public:
    explicit VerticalSliderLongCentered(const juce::String& name);
};

} // namespace halvox
