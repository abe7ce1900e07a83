#include "editor/widgets/Fonts.h"
#include "editor/widgets/LinearSliders.h"
#include "editor/widgets/RotarySliders.h"
#include "editor/widgets/SliderTextBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace halvox;
using dynamic::SliderTextBox;

const juce::Colour teal(80, 232, 216);

// Counts the value changes that reach the slider's other listeners (the parameter presenter).
struct ChangeCounter : juce::Slider::Listener {
    // Tests set this back to 0 after preparing the slider, so that only the edit under test is
    // counted.
    int changes = 0;
    void sliderValueChanged(juce::Slider*) override { ++changes; }
};

// A slider's listeners hear setValue at once only with a synchronous notification; the
// default one waits for the message loop, which these tests do not run.
struct Box {
    // Takes over the slider. With no formatter given, the box is expected to write plain numbers
    // with the given decimals.
    explicit Box(std::unique_ptr<juce::Slider> s, int decimals = 1, SliderTextBox::Formatter f = {})
        : slider(std::move(s)), box(*slider, decimals, std::move(f), teal, getHeeboRegularFont(), 14.0f)
    {
        slider->addListener(&counter);
    }
    // The counter is the last member and so the first to be destroyed; the slider must not keep a
    // pointer to it.
    ~Box() { slider->removeListener(&counter); }

    // Stands in for a finished edit: the label tells its listeners before this returns, so the
    // result can be checked on the next line.
    void type(const juce::String& text) { box.getLabel().setText(text, juce::sendNotificationSync); }
    juce::String text() { return box.getLabel().getText(); }

    // The order of these members matters. The box is built on a reference to the slider, so the
    // slider must be initialised before it and destroyed after it.
    std::unique_ptr<juce::Slider> slider;
    SliderTextBox box;
    ChangeCounter counter;
};

std::unique_ptr<juce::Slider> plainSlider(double minimum, double maximum)
{
    auto s = std::make_unique<juce::Slider>("plain");
    // No step size, so a typed 2.25 stays 2.25.
    s->setRange(minimum, maximum, 0.0);
    return s;
}

TEST(DefaultFormatter, GivesTheDecimalsAskedForAndRoundsHalvesToEvenWithoutAny)
{
    // 1.25 lies exactly between two one-decimal texts, so the expectation follows juce::String
    // instead of fixing a rounding direction.
    EXPECT_EQ(SliderTextBox::defaultFormatter(1.25, 1), juce::String(1.25, 1));
    EXPECT_EQ(SliderTextBox::defaultFormatter(-95.5, 1), "-95.5");
    EXPECT_EQ(SliderTextBox::defaultFormatter(3.14159, 2), "3.14");
    EXPECT_EQ(SliderTextBox::defaultFormatter(20000.0, 1), "20000.0");
    EXPECT_EQ(SliderTextBox::defaultFormatter(2.5, 0), "2");
    EXPECT_EQ(SliderTextBox::defaultFormatter(3.5, 0), "4");
    EXPECT_EQ(SliderTextBox::defaultFormatter(-2.5, 0), "-2");
    EXPECT_EQ(SliderTextBox::defaultFormatter(2.51, 0), "3");
    // Rounds to zero without keeping the minus sign.
    EXPECT_EQ(SliderTextBox::defaultFormatter(-0.4, 0), "0");
}

// A host can send a NaN or an infinity; the box then shows it as such, with or without
// decimals, instead of a number that the conversion to an integer made up.
TEST(DefaultFormatter, WritesValuesNoIntegerHoldsAsTheyAre)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int decimals : {0, 1}) {
        EXPECT_EQ(SliderTextBox::defaultFormatter(nan, decimals), "nan") << decimals;
        EXPECT_EQ(SliderTextBox::defaultFormatter(inf, decimals), "inf") << decimals;
        EXPECT_EQ(SliderTextBox::defaultFormatter(-inf, decimals), "-inf") << decimals;
    }
    // These are beyond a 64-bit integer, which ends near 9.22e18. The text is read back as a
    // number, so its notation may vary but not its value.
    for (double big : {1.0e19, -1.0e19, 1.0e300}) {
        EXPECT_DOUBLE_EQ(SliderTextBox::defaultFormatter(big, 0).getDoubleValue(), big) << big;
    }
    // Large, but still within a 64-bit integer, so all digits are written out.
    EXPECT_EQ(SliderTextBox::defaultFormatter(-8.0e18, 0), "-8000000000000000000");
}

TEST(SliderTextBox, LabelIsNamedAfterTheSliderAndDressedInTheGivenColourAndFont)
{
    Box b(plainSlider(0.0, 10.0), 2);
    b.slider->setValue(2.5, juce::sendNotificationSync);
    const juce::Label& label = b.box.getLabel();
    EXPECT_EQ(label.getName(), "plainTextBox");
    EXPECT_EQ(label.getText(), "2.50");
    EXPECT_EQ(label.getFont().getHeight(), 14.0f);
    EXPECT_EQ(label.getFont().getTypefaceName(), "Heebo");
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE(label.isEditableOnSingleClick());
    EXPECT_TRUE(label.isEditableOnDoubleClick());
    EXPECT_FALSE(label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ(label.findColour(juce::Label::textColourId), teal);
    EXPECT_EQ(label.findColour(juce::Label::textWhenEditingColourId), teal);
    EXPECT_EQ(label.findColour(juce::Label::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ(label.findColour(juce::Label::outlineColourId).getAlpha(), 0);
    EXPECT_EQ(label.findColour(juce::Label::backgroundWhenEditingColourId).getAlpha(), 0);
    EXPECT_TRUE(label.isVisible());

    b.box.setSize(60, 20);
    // The label sits one pixel lower than the box and gives up that pixel of height: 20 - 1 = 19.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 1, 60, 19));
    // Taking the pixel off a height of 0 must not give a negative height.
    b.box.setSize(60, 0);
    EXPECT_EQ(label.getBounds().getHeight(), 0);
}

TEST(SliderTextBox, FollowsTheSlidersValueAndEnablement)
{
    Box b(plainSlider(-10.0, 10.0), 1);
    b.slider->setValue(-3.25, juce::sendNotificationSync);
    EXPECT_EQ(b.text(), juce::String(-3.25, 1));
    b.slider->setValue(7.0, juce::sendNotificationSync);
    EXPECT_EQ(b.text(), "7.0");
    b.slider->setEnabled(false);
    EXPECT_FALSE(b.box.getLabel().isEnabled());
    b.slider->setEnabled(true);
    EXPECT_TRUE(b.box.getLabel().isEnabled());
}

TEST(SliderTextBox, TypedTextsSetTheSliderAsANumberLimitedToItsRange)
{
    struct Case {
        const char* typed;
        double value;
    };
    const Case cases[] = {
        {"4", 4.0},      {"1.2.3", 1.2}, {"12", 10.0},   {"-3", 0.0},    {"7.5 dB", 7.5},
        {" 2.25", 2.25}, {".5", 0.5},    {"3.", 3.0},    {"99999999999999999999", 10.0},
        // A comma is a decimal point; any other character ends the number where it stands.
        {"4,5", 4.5},    {",5", 0.5},    {"1,2,3", 1.2}, {"1.2,3", 1.2}, {"2x5", 2.0},
        {"2 5", 2.0},    {"+6", 6.0},
        // An exponent belongs to the number; an "e" without digits does not.
        {"1e9", 10.0},   {"2.5e-1", 0.25}, {"25E-1", 2.5}, {"4e", 4.0},  {"4e+", 4.0},
        {"4E5x", 10.0},  {"1e-400", 0.0}, {"1e400", 10.0},
    };
    for (const Case& c : cases) {
        Box b(plainSlider(0.0, 10.0), 2);
        b.slider->setValue(5.0, juce::sendNotificationSync);
        b.counter.changes = 0;
        b.type(c.typed);
        EXPECT_DOUBLE_EQ(b.slider->getValue(), c.value) << c.typed;
        EXPECT_EQ(b.counter.changes, 1) << c.typed; // synchronously, once
        EXPECT_EQ(b.text(), juce::String(c.value, 2)) << c.typed;
    }
}

TEST(SliderTextBox, TypingTheCurrentValueOnlyRewritesTheText)
{
    Box b(plainSlider(0.0, 10.0), 1);
    b.slider->setValue(3.0, juce::sendNotificationSync);
    b.counter.changes = 0;
    // Equal to the current value as a number, so the slider reports no change and the box has to
    // restore its text by itself.
    b.type("3.00");
    EXPECT_EQ(b.counter.changes, 0);
    EXPECT_EQ(b.text(), "3.0");
    b.type("30"); // limited to 10, then 10 again
    b.type("10");
    // One change for both edits: "30" moved the slider to 10, and "10" then found it there.
    EXPECT_EQ(b.counter.changes, 1);
    EXPECT_EQ(b.text(), "10.0");
}

// A text without a number changes nothing: clearing a gain box or editing "-inf" to "-in"
// must not jump the gain to 0 dB.
TEST(SliderTextBox, TextWithoutANumberLeavesTheValueAndShowsItAgain)
{
    for (const char* typed : {"", "-", ".", "-.", "-in", "inf", "abc", "--5", " ", ",", "-,", "e5", "x2", "nan"}) {
        Box b(std::make_unique<RotarySliderSmallGain>("lfe gain"), 1);
        b.slider->setValue(-20.0, juce::sendNotificationSync);
        b.counter.changes = 0;
        b.type(typed);
        EXPECT_EQ(b.slider->getValue(), -20.0) << '"' << typed << '"';
        EXPECT_EQ(b.counter.changes, 0) << '"' << typed << '"';
        EXPECT_EQ(b.text(), "-20.0") << '"' << typed << '"';
    }
}

TEST(SliderTextBox, MinusInfinityInTheLfeBoxIsTheBottomOfItsRange)
{
    auto knob = std::make_unique<RotarySliderSmallGain>("lfe gain");
    RotarySliderSmallGain& lfe = *knob;
    Box b(std::move(knob), 1, [&lfe](double v, int d) { return lfe.valueToString(v, d); });
    b.slider->setValue(-12.0, juce::sendNotificationSync);
    b.type("-inf");
    EXPECT_EQ(lfe.getValue(), -96.0);
    EXPECT_EQ(b.text(), "-inf");
    for (const char* typed : {"-INF", "-Inf", " -inf "}) { // in any case
        b.type("-12");
        b.type(typed);
        EXPECT_EQ(lfe.getValue(), -96.0) << typed;
        EXPECT_EQ(b.text(), "-inf") << typed;
    }
    b.type("-in"); // a keystroke short of it: nothing happens
    EXPECT_EQ(lfe.getValue(), -96.0);
    EXPECT_EQ(b.text(), "-inf");
    b.type("-95.5");
    EXPECT_EQ(lfe.getValue(), -95.5);
    EXPECT_EQ(b.text(), "-95.5");
    // The panel's own range: the bottom moves with it.
    lfe.setRange(-60.0, 12.0, 0.0);
    b.type("-inf");
    EXPECT_EQ(lfe.getValue(), -60.0);
    EXPECT_EQ(b.text(), "-inf");
}

struct SliderKind {
    const char* name;
    std::function<std::unique_ptr<juce::Slider>()> make;
    double minimum, maximum; // a linear slider gets its range from the panel: any will do
    // Also sets how far a value may shift when it is written and read back: half of the last
    // decimal.
    int decimals;
    // True if the box shows "-inf" at the minimum instead of a number.
    bool wordsItsBottom;
    friend void PrintTo(const SliderKind& k, std::ostream* os) { *os << k.name; }
};

template <typename T>
std::function<std::unique_ptr<juce::Slider>()> make()
{
    return [] { return std::make_unique<T>("slider"); };
}

// Carries the parameter only; the test builds its own slider and Box.
class EverySlider : public testing::TestWithParam<SliderKind> {};

// Whatever the box shows, typed back, gives the value it shows.
TEST_P(EverySlider, ValueBoxReadsBackItsOwnTexts)
{
    const SliderKind& k = GetParam();
    auto slider = k.make();
    slider->setRange(k.minimum, k.maximum, 0.0);
    // Stays empty unless the slider converts its values to words itself, and an empty one leaves
    // the box with its default format.
    SliderTextBox::Formatter formatter;
    if (auto* words = dynamic_cast<IStringValueConverter*>(slider.get()))
        formatter = [words](double v, int d) { return words->valueToString(v, d); };
    // Taken before the move below, which leaves the local pointer empty. The pointer held by the
    // formatter also stays good, because the Box keeps the slider alive.
    juce::Slider& s = *slider;
    Box b(std::move(slider), k.decimals, formatter);
    // The value of the last shown decimal: 0.1 for one decimal, 1 for none.
    const double step = std::pow(10.0, -k.decimals);
    for (double p : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        s.setValue(k.minimum + p * (k.maximum - k.minimum), juce::sendNotificationSync);
        const juce::String shown = b.text();
        // Moves to the far end first. Otherwise the value would already be right and a box that
        // ignored the typed text would pass.
        s.setValue(p < 0.5 ? k.maximum : k.minimum, juce::sendNotificationSync);
        b.type(shown);
        EXPECT_EQ(b.text(), shown) << p;
        const double wanted = shown == "-inf" ? k.minimum : shown.getDoubleValue();
        // The slider must take the number as shown, with room only for floating-point error.
        EXPECT_NEAR(s.getValue(), wanted, step * 1e-6) << p << ' ' << shown;
        // Against the original value, rounding to the shown decimals may cost up to half a step,
        // which is 0.05 with one decimal.
        EXPECT_NEAR(s.getValue(), k.minimum + p * (k.maximum - k.minimum), step / 2 + 1e-9) << p;
        if (p == 0.0) {
            // Checks both directions: a kind that words its bottom must show "-inf" there, and the
            // others must show a number.
            EXPECT_EQ(shown == "-inf", k.wordsItsBottom);
        }
    }
}

// The two gain knobs share range and decimals and differ only in the last flag, so the wording is
// seen to belong to one type and not to the range.
INSTANTIATE_TEST_SUITE_P(
    Widgets, EverySlider,
    testing::Values(SliderKind{"RotarySliderCenteredSmall", make<RotarySliderCenteredSmall>(), 0, 1, 2, false},
                    SliderKind{"RotarySliderSmall", make<RotarySliderSmall>(), 0, 1, 2, false},
                    SliderKind{"RotarySliderSmallFilterFrequency", make<RotarySliderSmallFilterFrequency>(), 20, 20000, 0, false},
                    SliderKind{"RotarySliderSmallGain", make<RotarySliderSmallGain>(), -96, 24, 1, true},
                    SliderKind{"RotarySliderGain", make<RotarySliderGain>(), -96, 24, 1, false},
                    SliderKind{"HorizontalSliderLong", make<HorizontalSliderLong>(), 0, 100, 1, false},
                    SliderKind{"HorizontalSliderSmallIndicator", make<HorizontalSliderSmallIndicator>(), 0, 30, 1, false},
                    SliderKind{"HorizontalSliderLongCentered", make<HorizontalSliderLongCentered>(), -100, 100, 0, false},
                    SliderKind{"VerticalSliderLongCentered", make<VerticalSliderLongCentered>(), -40, 90, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor the label opens takes every key as it is typed: dropping one would make another
// number of the rest ("4,5" 45, "2x5" 25); what the text means is decided when it is committed.
TEST(SliderTextBox, EditorTakesEveryKeyTyped)
{
    Box b(plainSlider(-10.0, 10.0), 1);
    b.box.setSize(60, 20);
    b.box.getLabel().showEditor();
    juce::TextEditor* editor = b.box.getLabel().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId), teal);
    EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), teal);
    EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId).getAlpha(), 0);
    editor->setText({}, false);
    const juce::String typed = "a+-1,5e3 dB -inf 0123456789";
    for (const juce::juce_wchar c : typed)
        EXPECT_TRUE(editor->keyPressed(juce::KeyPress(0, juce::ModifierKeys(), c))) << juce::String::charToString(c);
    EXPECT_EQ(editor->getText(), typed); // and no length limit
    b.box.getLabel().hideEditor(true);
}

// A registration left behind would call into the box after it is gone. Its storage is
// ruined after the destructor, so such a call jumps through a broken table and crashes
// instead of passing unnoticed.
TEST(SliderTextBox, LeavesTheSliderWhenDestroyed)
{
    auto slider = plainSlider(0.0, 1.0);
    ChangeCounter others;
    slider->addListener(&others);
    // Memory owned by the test, aligned for the box. Placement new and an explicit destructor call
    // end the box's life while its bytes can still be overwritten.
    alignas(SliderTextBox) std::byte storage[sizeof(SliderTextBox)];
    auto* box = new (storage) SliderTextBox(*slider, 1, {}, teal, getHeeboRegularFont(), 14.0f);
    box->~SliderTextBox();
    std::memset(storage, 0xff, sizeof storage);

    // The box follows both the value and the enablement, so each of these two calls would reach a
    // registration that was left behind.
    slider->setValue(0.5, juce::sendNotificationSync);
    slider->setEnabled(false);
    EXPECT_EQ(others.changes, 1); // the slider still tells its other listeners
    slider->removeListener(&others);
}

} // namespace
