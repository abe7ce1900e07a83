/*
 * Draws knobs by masking a fully lit image according to each pixel's angle, then turning an
 * indicator image to the value. Every knob class passes its range, reset value, sweep angles and a
 * shared look to the RotarySlider constructor, which configures the JUCE slider. JUCE later hands
 * those angles back to the look together with the value's position from 0 to 1. Pixel angles and
 * sweep angles must keep the same convention, or lights and pointer drift apart.
 */
#include "editor/widgets/RotarySliders.h"

#include "editor/widgets/ImageMask.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace halvox {

namespace {

constexpr double pi = juce::MathConstants<double>::pi;

// Angles in radians, 0 up, clockwise.
constexpr float knobStart = 3.926991f; // 225 degrees
// The end runs on past 360 instead of wrapping to 135, so the angle grows steadily with the value.
// The sweep is 270 degrees, and position 0.5 gives 225 + 135 = 360, straight up.
constexpr float knobEnd = 8.63938f;    // 495 degrees
constexpr float gainStart = 3.8397243f; // 220 degrees
constexpr float gainEnd = 8.604474f;    // 493 degrees

} // namespace

RotarySliderLookAndFeel::RotarySliderLookAndFeel(const void* indicatorData, int indicatorSize, const void* lightsData,
                                                 int lightsSize, bool isCentred)
    : indicator(juce::ImageCache::getFromMemory(indicatorData, indicatorSize)),
      lights(juce::ImageCache::getFromMemory(lightsData, lightsSize)), centred(isCentred)
{
}

void RotarySliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float startAngle, float endAngle, juce::Slider& slider)
{
    const float angle = (endAngle - startAngle) * sliderPos + startAngle;
    const juce::Rectangle<float> area{float(x), float(y), float(width), float(height)};

    // A disabled knob shows no lights at all.
    if (slider.isEnabled() && lights.isValid()) {
        juce::Image lit = privateArgbCopy(lights);
        const int w = lit.getWidth(), h = lit.getHeight();
        const double a0 = startAngle, d = double(angle) - a0;
        const double top = (pi + pi) - a0; // offset of the top from the start
        // The sign flips both comparisons of the centred case, so one expression serves both sides
        // of the top. From a start of 225 degrees, a pointer at 315 gives d = 90 and top = 135,
        // which keeps offsets between 90 and 135; a pointer at 405 gives d = 180 and keeps 135 to
        // 180. Straight up, nothing is kept.
        const double k = angle < float(pi + pi) ? 1.0 : -1.0;
        clearPixelsWhere(lit, [&](int i, int j) {
            const int dx = i - w / 2, dy = h / 2 - j;
            // Negating both arguments measures clockwise from the bottom. With pi added, a pixel
            // on the left gets 270 degrees, the top 360 and the right 450, so the jump in the
            // angle lies at the bottom and not at the top, which the lit arc crosses.
            double p = std::atan2(double(-dx), double(-dy));
            if (p < 0.0)
                p += pi + pi;
            // p + pi is the pixel's angle from the top, clockwise, counted from the bottom on.
            const double o = (p + pi) - a0;
            const bool kept = centred ? (k * o > k * d && k * top > k * o) : o <= d;
            return !kept;
        });
        g.drawImage(lit, area);
    }

    // The rotation must apply to the indicator alone: the lights are already drawn upright, and
    // the saved state is restored on return.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::rotation(angle, area.getCentreX(), area.getCentreY()));
    g.drawImage(indicator, area);
}

namespace {

// Built on first use and kept, because sliders hold only a pointer to their look.
RotarySliderLookAndFeel& centredSmallLook()
{
    static RotarySliderLookAndFeel look(BinaryData::knobCentered_indicator_png, BinaryData::knobCentered_indicator_pngSize,
                                        BinaryData::knobCentered_lights_png, BinaryData::knobCentered_lights_pngSize, true);
    return look;
}

RotarySliderLookAndFeel& smallLook()
{
    static RotarySliderLookAndFeel look(BinaryData::knobB_indicator_png, BinaryData::knobB_indicator_pngSize,
                                        BinaryData::knobB_lights_png, BinaryData::knobB_lights_pngSize, false);
    return look;
}

RotarySliderLookAndFeel& smallFilterFrequencyLook()
{
    static RotarySliderLookAndFeel look(BinaryData::knobB_indicator_png, BinaryData::knobB_indicator_pngSize,
                                        BinaryData::knobB_lights_png, BinaryData::knobB_lights_pngSize, false);
    return look;
}

RotarySliderLookAndFeel& smallGainLook()
{
    static RotarySliderLookAndFeel look(BinaryData::knobB_indicator_png, BinaryData::knobB_indicator_pngSize,
                                        BinaryData::knobC_lights_png, BinaryData::knobC_lights_pngSize, false);
    return look;
}

RotarySliderLookAndFeel& gainLook()
{
    static RotarySliderLookAndFeel look(BinaryData::knobA_indicator_png, BinaryData::knobA_indicator_pngSize,
                                        BinaryData::knobA_lights_png, BinaryData::knobA_lights_pngSize, false);
    return look;
}

} // namespace

RotarySlider::RotarySlider(const juce::String& name, juce::LookAndFeel& look, double minimum, double maximum,
                           double doubleClickValue, float startAngle, float endAngle)
    : juce::Slider(name)
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus(false);
    // An interval of 0 leaves the value continuous, without snapping.
    setRange(minimum, maximum, 0.0);
    setRotaryParameters(startAngle, endAngle, true);
    // JUCE ignores a double click whose value lies outside the range, so the value is taken
    // into it (the filter knob's 0 becomes its 20 Hz bottom). Alt-click goes the same way.
    setDoubleClickReturnValue(true, std::clamp(doubleClickValue, minimum, maximum));
    setLookAndFeel(&look);
}

RotarySlider::~RotarySlider() { setLookAndFeel(nullptr); }

RotarySliderCenteredSmall::RotarySliderCenteredSmall(const juce::String& name)
    : RotarySlider(name, centredSmallLook(), 0.0, 1.0, 0.5, knobStart, knobEnd)
{
    // Starts the knob at its centre, pointing straight up, without telling listeners about a
    // change.
    setValue(0.5, juce::dontSendNotification);
}

RotarySliderSmall::RotarySliderSmall(const juce::String& name)
    : RotarySlider(name, smallLook(), 0.0, 1.0, 0.0, knobStart, knobEnd)
{
}

// Double click asks for 0, which the range holds at its 20 Hz bottom.
RotarySliderSmallFilterFrequency::RotarySliderSmallFilterFrequency(const juce::String& name)
    : RotarySlider(name, smallFilterFrequencyLook(), 20.0, 20000.0, 0.0, knobStart, knobEnd)
{
}

// The reset value 0 lies at (0 + 96) / 120 = 0.8 of the range, which without a skew is 220 + 0.8 *
// 273 = 438.4 degrees.
RotarySliderSmallGain::RotarySliderSmallGain(const juce::String& name)
    : RotarySlider(name, smallGainLook(), -96.0, 24.0, 0.0, gainStart, gainEnd)
{
}

juce::String RotarySliderSmallGain::valueToString(double value, int decimals) const
{
    // Compares with the slider's current minimum and not a fixed -96, so the text follows a
    // changed range.
    if (value <= getMinimum())
        return "-inf";
    return dynamic::SliderTextBox::defaultFormatter(value, decimals);
}

// Shares range, reset value and angles with the small gain knob, but does not implement
// IStringValueConverter.
RotarySliderGain::RotarySliderGain(const juce::String& name)
    : RotarySlider(name, gainLook(), -96.0, 24.0, 0.0, gainStart, gainEnd)
{
}

} // namespace halvox
