#include "editor/widgets/RotarySliders.h"

#include "support/MouseEvents.h"
#include "support/Painting.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace halvox;
using test::keptPngOf;
using test::paintOf;

constexpr double pi = juce::MathConstants<double>::pi;
constexpr int sectors = 24; // 15 degrees each, boundaries on the top and the bottom

// A pixel centre's angle from the top, clockwise, in degrees [0, 360).
double clockwiseFromTop(int x, int y, int w, int h)
{
    const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
    const double t = std::atan2(dx, -dy) * 180.0 / pi;
    return t < 0.0 ? t + 360.0 : t;
}

// Lit (alpha above a level, 0 by default) and all pixels per sector, on the ring where the
// arcs are drawn.
struct Sectors {
    int lit[sectors] = {};
    int all[sectors] = {};
    int total() const
    {
        int n = 0;
        for (int s : lit)
            n += s;
        return n;
    }
};

Sectors sectorsOf(const juce::Image& image, int alphaAbove = 0)
{
    Sectors result;
    const int w = image.getWidth(), h = image.getHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0);
            if (r < 0.2 * w || r > 0.5 * w)
                continue;
            const int s = int(clockwiseFromTop(x, y, w, h) / 15.0) % sectors;
            ++result.all[s];
            if (image.getPixelAt(x, y).getAlpha() > alphaAbove)
                ++result.lit[s];
        }
    return result;
}

// Angles on the knob's own scale, degrees: the bottom is 180, the top 360, the sweep runs
// from its start (225 or 220) to its end (495 or 493) through the top.
double onSweep(double clockwiseFromTopDegrees)
{
    return clockwiseFromTopDegrees < 180.0 ? clockwiseFromTopDegrees + 360.0 : clockwiseFromTopDegrees;
}

enum class Expect { lit, dark, either };

// What the lights show at a pointer angle: a plain knob is lit from its start (and the
// unused gap before it) to the pointer; a centred one between the top and the pointer.
Expect expected(int sector, double pointer, bool centred)
{
    constexpr double margin = 5.0; // pixel-centre against pixel-corner angles, near the centre
    const double from = onSweep(sector * 15.0), to = from + 15.0;
    const auto inside = [&](double lo, double hi) { return from >= lo + margin && to <= hi - margin; };
    const auto outside = [&](double lo, double hi) { return to <= lo - margin || from >= hi + margin; };
    // The plain knob's lit span starts at the bottom (180 = 540), where a pixel column
    // sits on either side depending on how its angle is measured.
    if (!centred && to > 540.0 - margin)
        return Expect::either;
    const double lo = centred ? std::min(pointer, 360.0) : 180.0;
    const double hi = centred ? std::max(pointer, 360.0) : pointer;
    if (inside(lo, hi))
        return Expect::lit;
    if (outside(lo, hi) || lo == hi)
        return Expect::dark;
    return Expect::either;
}

struct KnobCase {
    const char* name;
    std::function<std::unique_ptr<juce::Slider>()> make;
    double minimum, maximum, doubleClick;
    double startDegrees, endDegrees;
    bool centred;
    const char* indicator;
    int indicatorSize;
    const char* lights;
    int lightsSize;
    int side; // pixels of both images
    friend void PrintTo(const KnobCase& c, std::ostream* os) { *os << c.name; }
};

template <typename T>
std::function<std::unique_ptr<juce::Slider>()> maker()
{
    return [] { return std::make_unique<T>("knob"); };
}

const KnobCase knobs[] = {
    {"CenteredSmall", maker<RotarySliderCenteredSmall>(), 0, 1, 0.5, 225, 495, true, BinaryData::knobCentered_indicator_png,
     BinaryData::knobCentered_indicator_pngSize, BinaryData::knobCentered_lights_png, BinaryData::knobCentered_lights_pngSize, 72},
    {"Small", maker<RotarySliderSmall>(), 0, 1, 0, 225, 495, false, BinaryData::knobB_indicator_png,
     BinaryData::knobB_indicator_pngSize, BinaryData::knobB_lights_png, BinaryData::knobB_lights_pngSize, 72},
    {"SmallFilterFrequency", maker<RotarySliderSmallFilterFrequency>(), 20, 20000, 20, 225, 495, false,
     BinaryData::knobB_indicator_png, BinaryData::knobB_indicator_pngSize, BinaryData::knobB_lights_png,
     BinaryData::knobB_lights_pngSize, 72},
    {"SmallGain", maker<RotarySliderSmallGain>(), -96, 24, 0, 220, 493, false, BinaryData::knobB_indicator_png,
     BinaryData::knobB_indicator_pngSize, BinaryData::knobC_lights_png, BinaryData::knobC_lights_pngSize, 72},
    {"Gain", maker<RotarySliderGain>(), -96, 24, 0, 220, 493, false, BinaryData::knobA_indicator_png,
     BinaryData::knobA_indicator_pngSize, BinaryData::knobA_lights_png, BinaryData::knobA_lights_pngSize, 144},
};

class Knob : public testing::TestWithParam<KnobCase> {
protected:
    // The knob painted 1:1 with its lights image, at a proportional position.
    juce::Image paintAt(juce::Slider& knob, double proportion)
    {
        knob.setSize(GetParam().side, GetParam().side);
        knob.setValue(knob.proportionOfLengthToValue(proportion), juce::dontSendNotification);
        return paintOf(knob);
    }

    double pointerDegrees(double proportion) const
    {
        return GetParam().startDegrees + proportion * (GetParam().endDegrees - GetParam().startDegrees);
    }

    static const juce::MemoryBlock& png(const juce::Image& image) { return keptPngOf(image); }
};

const double proportions[] = {0.0, 0.25, 0.5, 0.75, 1.0};

TEST_P(Knob, HasTheRangeAnglesAndDoubleClickValueOfItsKind)
{
    const auto knob = GetParam().make();
    EXPECT_EQ(knob->getName(), "knob");
    EXPECT_EQ(knob->getMinimum(), GetParam().minimum);
    EXPECT_EQ(knob->getMaximum(), GetParam().maximum);
    EXPECT_EQ(knob->getInterval(), 0.0);
    EXPECT_EQ(knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE(knob->getWantsKeyboardFocus());
    const auto rotary = knob->getRotaryParameters();
    EXPECT_NEAR(rotary.startAngleRadians, GetParam().startDegrees * pi / 180.0, 1e-5);
    EXPECT_NEAR(rotary.endAngleRadians, GetParam().endDegrees * pi / 180.0, 1e-5);
    EXPECT_TRUE(rotary.stopAtEnd);
    EXPECT_TRUE(knob->isDoubleClickReturnEnabled());
    // The filter knob asks for 0; its range holds that at 20 Hz.
    knob->setValue(knob->getDoubleClickReturnValue());
    EXPECT_EQ(knob->getValue(), GetParam().doubleClick);
    if (GetParam().centred) {
        EXPECT_EQ(GetParam().make()->getValue(), 0.5);
    }
}

// A double click returns to the kind's value, and so does a single click with Alt held.
TEST_P(Knob, DoubleClickAndAltClickReturnToItsValue)
{
    const auto knob = GetParam().make();
    knob->setSize(GetParam().side, GetParam().side);
    const juce::Point<float> centre(float(GetParam().side) / 2.0f, float(GetParam().side) / 2.0f);
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;

    knob->setValue(GetParam().maximum, juce::sendNotificationSync);
    knob->mouseDoubleClick(test::mouseEvent(*knob, centre, left, centre, 2));
    EXPECT_EQ(knob->getValue(), GetParam().doubleClick);

    knob->setValue(GetParam().maximum, juce::sendNotificationSync);
    const auto altClick = test::mouseEvent(*knob, centre, left.withFlags(juce::ModifierKeys::altModifier), centre);
    knob->mouseDown(altClick);
    knob->mouseUp(altClick);
    EXPECT_EQ(knob->getValue(), GetParam().doubleClick);

    // A plain click does not.
    knob->setValue(GetParam().maximum, juce::sendNotificationSync);
    const auto click = test::mouseEvent(*knob, centre, left, centre);
    knob->mouseDown(click);
    knob->mouseUp(click);
    EXPECT_EQ(knob->getValue(), GetParam().maximum);
}

// Through the seam: a fully lit lights image and an empty indicator, so every pixel that
// shows is a lit one.
TEST_P(Knob, LightsAreLitByAngleUpToThePointer)
{
    const auto lights = test::filledImage(GetParam().side, GetParam().side, juce::Colour(0xff50e8d8));
    const auto none = test::filledImage(GetParam().side, GetParam().side, juce::Colours::transparentBlack);
    const auto& lightsPng = png(lights);
    const auto& nonePng = png(none);
    RotarySliderLookAndFeel look(nonePng.getData(), int(nonePng.getSize()), lightsPng.getData(), int(lightsPng.getSize()),
                                 GetParam().centred);
    const auto knob = GetParam().make();
    knob->setLookAndFeel(&look);

    for (double v : proportions) {
        const Sectors measured = sectorsOf(paintAt(*knob, v));
        for (int s = 0; s < sectors; ++s) {
            const Expect e = expected(s, pointerDegrees(v), GetParam().centred);
            if (e == Expect::lit) {
                EXPECT_EQ(measured.lit[s], measured.all[s]) << "value " << v << ", sector " << s;
            } else if (e == Expect::dark) {
                EXPECT_EQ(measured.lit[s], 0) << "value " << v << ", sector " << s;
            }
        }
    }

    // A cleared pixel is transparent black: drawn over nothing, it leaves nothing.
    const juce::Image atStart = paintAt(*knob, 0.0);
    EXPECT_TRUE(test::isTransparentBlack(atStart, GetParam().side / 2 + GetParam().side / 3, GetParam().side / 2));

    knob->setEnabled(false);
    EXPECT_EQ(sectorsOf(paintAt(*knob, 1.0)).total(), 0);
    knob->setLookAndFeel(nullptr);

    // The cached image stays fully lit.
    const juce::Image cached = juce::ImageCache::getFromMemory(lightsPng.getData(), int(lightsPng.getSize()));
    EXPECT_EQ(cached.getPixelAt(GetParam().side * 3 / 4, GetParam().side / 2), juce::Colour(0xff50e8d8));
}

// The indicator is drawn pointing up and turned clockwise to the value.
TEST_P(Knob, IndicatorTurnsToThePointerAngle)
{
    const int side = GetParam().side;
    auto pointer = test::filledImage(side, side, juce::Colours::transparentBlack);
    pointer.clear({side / 2 - 2, 2, 4, side / 6}, juce::Colours::white);
    const auto none = test::filledImage(side, side, juce::Colours::transparentBlack);
    const auto& pointerPng = png(pointer);
    const auto& nonePng = png(none);
    RotarySliderLookAndFeel look(pointerPng.getData(), int(pointerPng.getSize()), nonePng.getData(), int(nonePng.getSize()),
                                 GetParam().centred);
    const auto knob = GetParam().make();
    knob->setLookAndFeel(&look);
    for (double v : proportions) {
        const juce::Image image = paintAt(*knob, v);
        double sx = 0.0, sy = 0.0, weight = 0.0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double a = image.getPixelAt(x, y).getFloatAlpha();
                sx += a * (x + 0.5 - side / 2.0);
                sy += a * (y + 0.5 - side / 2.0);
                weight += a;
            }
        ASSERT_GT(weight, 0.0);
        double angle = std::atan2(sx, -sy) * 180.0 / pi;
        const double want = std::fmod(pointerDegrees(v), 360.0);
        double diff = std::fmod(angle - want + 720.0, 360.0);
        if (diff > 180.0)
            diff -= 360.0;
        EXPECT_NEAR(diff, 0.0, 2.0) << "value " << v;
    }
    knob->setLookAndFeel(nullptr);
}

// The embedded art: nothing lit beyond the pointer, more lit as the value grows, and a
// disabled knob shows exactly its indicator.
TEST_P(Knob, EmbeddedLightsShowTheValue)
{
    const int side = GetParam().side;
    const auto none = test::filledImage(side, side, juce::Colours::transparentBlack);
    const auto& nonePng = png(none);
    RotarySliderLookAndFeel lightsOnly(nonePng.getData(), int(nonePng.getSize()), GetParam().lights, GetParam().lightsSize,
                                       GetParam().centred);
    const auto knob = GetParam().make();
    knob->setLookAndFeel(&lightsOnly);

    const juce::Image art = juce::ImageCache::getFromMemory(GetParam().lights, GetParam().lightsSize);
    ASSERT_EQ(art.getWidth(), side);
    ASSERT_EQ(art.getHeight(), side);
    const int artLit = sectorsOf(art).total();
    ASSERT_GT(artLit, 0);

    int previous = -1;
    for (double v : proportions) {
        const juce::Image image = paintAt(*knob, v);
        const Sectors measured = sectorsOf(image), visible = sectorsOf(image, 24);
        for (int s = 0; s < sectors; ++s) {
            if (expected(s, pointerDegrees(v), GetParam().centred) == Expect::dark) {
                EXPECT_EQ(measured.lit[s], 0) << "value " << v << ", sector " << s;
            }
            // The gap at the bottom, before the start, would always show: the art leaves it
            // dark (but for a glow too faint to see).
            const double from = onSweep(s * 15.0);
            if (from >= 185.0 && from + 15.0 <= GetParam().startDegrees - 5.0) {
                EXPECT_EQ(visible.lit[s], 0) << "value " << v << ", sector " << s;
            }
        }
        if (!GetParam().centred) {
            EXPECT_GE(measured.total(), previous) << "value " << v;
            previous = measured.total();
        }
    }
    if (!GetParam().centred) {
        EXPECT_GT(previous, artLit / 2); // the whole arc at the end
    }
    EXPECT_EQ(sectorsOf(art).total(), artLit); // the cache is untouched

    // Disabled: the real knob draws what its indicator alone draws.
    knob->setLookAndFeel(nullptr);
    RotarySliderLookAndFeel indicatorOnly(GetParam().indicator, GetParam().indicatorSize, nonePng.getData(),
                                          int(nonePng.getSize()), GetParam().centred);
    const auto alone = GetParam().make();
    alone->setLookAndFeel(&indicatorOnly);
    const auto real = GetParam().make();
    real->setEnabled(false);
    for (double v : {0.0, 0.6, 1.0}) {
        const juce::Image disabled = paintAt(*real, v);
        const juce::Image indicator = paintAt(*alone, v);
        int different = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                different += disabled.getPixelAt(x, y) != indicator.getPixelAt(x, y);
        EXPECT_EQ(different, 0) << "value " << v;
    }
    alone->setLookAndFeel(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rotary, Knob, testing::ValuesIn(knobs), [](const auto& info) { return info.param.name; });

// The centred knob lights the arc between the top and its pointer only.
TEST(CenteredKnob, LightsNothingAtTheCentreAndTheArcToTheTopElsewhere)
{
    const auto lights = test::filledImage(72, 72, juce::Colours::white);
    const auto none = test::filledImage(72, 72, juce::Colours::transparentBlack);
    const auto& lightsPng = keptPngOf(lights);
    const auto& nonePng = keptPngOf(none);
    RotarySliderLookAndFeel look(nonePng.getData(), int(nonePng.getSize()), lightsPng.getData(), int(lightsPng.getSize()), true);
    RotarySliderCenteredSmall knob("centred");
    knob.setLookAndFeel(&look);
    knob.setSize(72, 72);

    knob.setValue(0.5);
    const juce::Image centre = paintOf(knob);
    int lit = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
            lit += centre.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_EQ(lit, 0);

    // 0.75 points at 67.5 degrees right of the top, 0.25 at 67.5 degrees left of it.
    const auto litAt = [&](double value, double degreesFromTop) {
        knob.setValue(value);
        const juce::Image image = paintOf(knob);
        const double t = degreesFromTop * pi / 180.0;
        return image.getPixelAt(int(36 + 30 * std::sin(t)), int(36 - 30 * std::cos(t))).getAlpha() > 0;
    };
    for (double d : {5.0, 30.0, 60.0})
        EXPECT_TRUE(litAt(0.75, d)) << d;
    for (double d : {75.0, 180.0, 300.0, 355.0})
        EXPECT_FALSE(litAt(0.75, d)) << d;
    for (double d : {300.0, 330.0, 355.0})
        EXPECT_TRUE(litAt(0.25, d)) << d;
    for (double d : {5.0, 60.0, 180.0, 285.0})
        EXPECT_FALSE(litAt(0.25, d)) << d;
    knob.setLookAndFeel(nullptr);
}

TEST(SmallGainKnob, ReadsMinusInfinityAtAndBelowTheBottomOfItsRange)
{
    RotarySliderSmallGain knob("lfe gain");
    const IStringValueConverter& words = knob;
    EXPECT_EQ(words.valueToString(-96.0, 1), "-inf");
    EXPECT_EQ(words.valueToString(-120.0, 1), "-inf");
    EXPECT_EQ(words.valueToString(-95.5, 1), "-95.5");
    EXPECT_EQ(words.valueToString(0.0, 1), "0.0");
    EXPECT_EQ(words.valueToString(12.25, 0), "12");
    // The panel narrows the range; the bottom follows.
    knob.setRange(-60.0, 12.0, 0.0);
    EXPECT_EQ(words.valueToString(-60.0, 1), "-inf");
    EXPECT_EQ(words.valueToString(-59.9, 1), "-59.9");
}

} // namespace
