/*
 * Checks that each font getter returns the expected typeface, one object for all callers, and that
 * a highlight is painted as a thin outline and repainted only when it changes. The font tests run
 * once for each row of a table, so another getter needs only another row. The highlight tests wrap
 * a JUCE label: one counts repaint requests over a sequence of steps, the other reads pixels from
 * painted images.
 */
#include "editor/widgets/Fonts.h"
#include "editor/widgets/Highlightable.h"

#include "support/Painting.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace halvox;
using test::paintOf;

struct FontCase {
    const char* family;
    const char* style;
    std::function<juce::Font()> get;
    // googletest finds this by its name and prints family and style when a case fails, instead of
    // the raw bytes of the struct.
    friend void PrintTo(const FontCase& c, std::ostream* os) { *os << c.family << ' ' << c.style; }
};

class Fonts : public testing::TestWithParam<FontCase> {};

// The embedded file, not a fallback: a system fallback would not carry the family name.
TEST_P(Fonts, ComeFromTheEmbeddedFileAndDrawText)
{
    const juce::Font font = GetParam().get();
    ASSERT_NE(font.getTypefacePtr(), nullptr);
    EXPECT_EQ(font.getTypefacePtr()->getName(), juce::String(GetParam().family));
    EXPECT_EQ(font.getTypefacePtr()->getStyle(), juce::String(GetParam().style));
    // A loose lower limit, about 3 pixels for each of the 13 characters; it catches a typeface
    // that loads but has no widths for them.
    EXPECT_GT(font.withHeight(14.0f).getStringWidthFloat("Halvox 0.5 dB"), 40.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font.withHeight(14.0f), "Hall", 0.0f, 0.0f);
    EXPECT_EQ(glyphs.getNumGlyphs(), 4);
    // The range 0, -1 takes in all the glyphs. The count alone would also pass for glyphs without
    // an outline.
    EXPECT_FALSE(glyphs.getBoundingBox(0, -1, true).isEmpty());
}

// One typeface per getter, also when the first calls race on several threads.
TEST_P(Fonts, AreOneTypefaceForEveryCaller)
{
    std::vector<std::future<juce::Typeface*>> calls;
    // The async policy forces real threads; the default one may put a call off until get() and run
    // it here, without a race. The pointers are only compared, never followed.
    for (int i = 0; i < 4; ++i)
        calls.push_back(std::async(std::launch::async, [&] { return GetParam().get().getTypefacePtr().get(); }));
    juce::Typeface* const here = GetParam().get().getTypefacePtr().get();
    for (auto& call : calls)
        EXPECT_EQ(call.get(), here);
}

INSTANTIATE_TEST_SUITE_P(Embedded, Fonts,
                         testing::Values(FontCase{"Lato", "Medium", getLatoMediumFont}, FontCase{"Heebo", "Light", getHeeboLightFont},
                                         FontCase{"Heebo", "Regular", getHeeboRegularFont}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Highlightable, RepaintsOnlyWhenTheOutlineChanges)
{
    Highlightable<juce::Label> label("name", "text");
    label.setBounds(0, 0, 40, 20);
    label.setVisible(true);
    auto& counter = test::RepaintCounter::attachTo(label);
    const juce::Colour red(0xffff0000), blue(0xff0000ff);

    // The steps run in order on one label, each starting from the state the last one left, so they
    // cannot be reordered on their own. In the last step the colour differs while the outline is
    // off, which must not count as a change.
    struct Step {
        bool on;
        juce::Colour colour;
        int repaints; // in total so far
    };
    const Step steps[] = {
        {false, red, 0}, // off while off
        {true, red, 1},  {true, red, 1}, // the same again
        {true, blue, 2}, // a new colour
        {false, red, 3}, {false, blue, 3},
    };
    for (const Step& s : steps) {
        label.setHighlighted(s.on, s.colour);
        EXPECT_EQ(counter.count(), s.repaints);
        EXPECT_EQ(label.isHighlighted(), s.on);
    }
}

TEST(Highlightable, OutlinesItsBoundsOnePixelThickOverTheWidget)
{
    Highlightable<juce::Label> label("name", "");
    // With a black background and no text every pixel is black unless the outline covers it.
    label.setColour(juce::Label::backgroundColourId, juce::Colours::black);
    label.setBounds(0, 0, 30, 12);

    juce::Image plain = paintOf(label);
    EXPECT_EQ(plain.getPixelAt(0, 0), juce::Colours::black);

    label.setHighlighted(true, juce::Colour(0xff20c0a0));
    juce::Image lit = paintOf(label);
    // The four corners and a point on each edge; in a label of 30 x 12 the last column is 29 and
    // the last row 11.
    for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 11}, {29, 11}, {15, 0}, {0, 6}, {29, 6}, {15, 11}})
        EXPECT_EQ(lit.getPixelAt(x, y), juce::Colour(0xff20c0a0)) << x << "," << y;
    // (1, 1) and (28, 10) lie just inside two opposite corners, so an outline two pixels thick
    // would fail here.
    for (auto [x, y] : {std::pair{1, 1}, {15, 6}, {28, 10}})
        EXPECT_EQ(lit.getPixelAt(x, y), juce::Colours::black) << x << "," << y;

    label.setHighlighted(false, {});
    EXPECT_EQ(paintOf(label).getPixelAt(0, 0), juce::Colours::black);
}

} // namespace
