/*
 * Paints small sliders into images and counts pixels to check where the track lights up and where
 * the thumb lands. The Linear fixture builds one slider per LinearCase and computes from its
 * length and thumb size where the thumb's centre should be. Most checks swap in a TestLook whose
 * plain images leave either the track or the thumb invisible, so what shows comes from the other
 * one. The embedded art is then checked through the look the slider brings along, against the same
 * computed positions.
 */
#include "editor/widgets/LinearSliders.h"

#include "support/Painting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace halvox;
using test::paintOf;

// Through the seam: the track and thumb images the test chooses.
template <int N>
struct TestLook : LinearSliderLookAndFeelBase<N> {
    // The constructor below suppresses the implicit default one, which the thumb test needs
    // because it assigns its images later.
    TestLook() = default;
    TestLook(juce::Image thumbImage, juce::Image trackImage) : thumb(thumbImage), track(trackImage) {}
    // Public, so a test can exchange the images after construction. A juce::Image is a shared
    // handle, and assigning it copies no pixels.
    juce::Image thumb, track;
    juce::Image getThumbImage() const override { return thumb; }
    juce::Image getTrackImage() const override { return track; }
};

const juce::Colour trackColour(0xff50e8d8);

// The thumb is fully transparent but keeps its real size, so the layout stays as with a visible
// one while the track alone adds alpha.
template <int N>
TestLook<N> trackOnly(int trackWidth, int trackHeight, int thumbSide)
{
    return TestLook<N>(test::filledImage(thumbSide, thumbSide, juce::Colours::transparentBlack),
                       test::filledImage(trackWidth, trackHeight, trackColour));
}

// Lit pixels along the slider, one count per on-screen column (or row).
std::vector<int> litAlong(const juce::Image& image, bool horizontal)
{
    // A 258 x 18 painting of a horizontal slider gives 258 counts from 0 to 18. Any alpha above 0
    // counts, so even a faint edge pixel is seen.
    std::vector<int> lit(size_t(horizontal ? image.getWidth() : image.getHeight()), 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ++lit[size_t(horizontal ? x : y)];
    return lit;
}

// One slider type with the geometry the tests expect of it. The pixel sums rest on length and
// thumbSide, and the embedded art test compares both with the real images.
struct LinearCase {
    const char* name;
    // A factory, so each test gets a slider of its own and none is built while the parameters are
    // being registered.
    std::function<std::unique_ptr<juce::Slider>()> make;
    bool horizontal;
    // Picks the look with template argument 1 instead of 0, and a lit span that starts at the
    // middle instead of at an end.
    bool centred;
    int length; // on screen, along the slider
    int thumbSide; // pixels of the thumb image
    // GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
    // instead of raw bytes.
    friend void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.name; }
};

template <typename T>
std::function<std::unique_ptr<juce::Slider>()> make()
{
    return [] { return std::make_unique<T>("slider"); };
}

class Linear : public testing::TestWithParam<LinearCase> {
protected:
    void SetUp() override
    {
        const LinearCase& c = GetParam();
        slider = c.make();
        // An interval of 0 keeps the slider continuous, so values such as 0.3 are not snapped to a
        // step.
        slider->setRange(0.0, 1.0, 0.0);
        // Half of the track image's 36 pixels, as the length is half of the image's length: images
        // are drawn at half size.
        const int across = 18;
        if (c.horizontal)
            slider->setSize(c.length, across);
        else
            slider->setSize(across, c.length);
        // The thumb's centre stops an eighth of the thumb image's side short of each end.
        inset = (c.thumbSide / 4) / 2;
    }
    void TearDown() override { slider->setLookAndFeel(nullptr); }

    // The thumb's centre on screen, from the start of the slider's axis (the top for a
    // vertical one, where its maximum is).
    double thumbAt(double v) const
    {
        // With length 258 and inset 6 the travel is 246. The value 0.25 then lies at 6 + 61.5 =
        // 67.5 on a horizontal slider and at 6 + 184.5 = 190.5 on a vertical one.
        const double travel = GetParam().length - 2 * inset;
        return GetParam().horizontal ? inset + v * travel : inset + (1.0 - v) * travel;
    }

    std::unique_ptr<juce::Slider> slider;
    // Integer division on purpose matters here: a 48 pixel thumb gives 6, and a 36 pixel one gives
    // 9 / 2 = 4.
    int inset = 0;
};

TEST_P(Linear, HasNoTextBoxNoFocusAndItsStyle)
{
    EXPECT_EQ(slider->getName(), "slider");
    EXPECT_EQ(slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE(slider->getWantsKeyboardFocus());
    EXPECT_EQ(slider->getSliderStyle(), GetParam().horizontal ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    // A cast to a reference throws if the look is of another kind, so the test fails here rather
    // than using a null pointer.
    auto& look = dynamic_cast<juce::LookAndFeel_V3&>(slider->getLookAndFeel());
    const auto layout = look.getSliderLayout(*slider);
    const auto bounds = slider->getLocalBounds();
    // Only the ends along the axis are cut. The slider maps values onto these bounds, which is
    // what thumbAt relies on.
    EXPECT_EQ(layout.sliderBounds, GetParam().horizontal ? bounds.reduced(inset, 0) : bounds.reduced(0, inset));
    EXPECT_TRUE(layout.textBoxBounds.isEmpty());
}

TEST_P(Linear, LitTrackEndsAtTheThumb)
{
    const LinearCase& c = GetParam();
    // The image has two pixels per screen pixel, so a slider of 258 needs 516.
    const int trackPixels = 2 * c.length;
    auto look0 = trackOnly<0>(c.horizontal ? trackPixels : 36, c.horizontal ? 36 : trackPixels, c.thumbSide);
    auto look1 = trackOnly<1>(c.horizontal ? trackPixels : 36, c.horizontal ? 36 : trackPixels, c.thumbSide);
    if (c.centred)
        slider->setLookAndFeel(&look1);
    else
        slider->setLookAndFeel(&look0);

    for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        // Painting reads the value directly, so no listener has to be told.
        slider->setValue(v, juce::dontSendNotification);
        const juce::Image image = paintOf(*slider);
        const auto lit = litAlong(image, c.horizontal);
        const double thumb = thumbAt(v), centre = c.length / 2.0;
        // Lit from the start, or between the centre and the thumb; the track image is
        // drawn at its top (left) edge, 18 pixels across.
        double from = c.centred ? std::min(centre, thumb) : 0.0, to = c.centred ? std::max(centre, thumb) : thumb;
        if (!c.horizontal && !c.centred) {
            from = thumb;
            to = c.length;
        }
        // Pixel i covers i to i + 1, and pixels within half a pixel of an edge are left unchecked
        // because blending may go either way. For a plain horizontal slider at 67.5, pixels 1 to
        // 66 must be lit and those from 68 on dark, while 0 and 67 may be either.
        for (int i = 0; i < c.length; ++i) {
            if (i + 1 <= from - 0.5 || i >= to + 0.5) {
                EXPECT_EQ(lit[size_t(i)], 0) << "value " << v << ", pixel " << i;
                // Premultiplied: cleared means all four channels 0.
                EXPECT_TRUE(test::isTransparentBlack(image, c.horizontal ? i : 9, c.horizontal ? 9 : i)) << i;
            } else if (i >= from + 0.5 && i + 1 <= to - 0.5) {
                EXPECT_EQ(lit[size_t(i)], 18) << "value " << v << ", pixel " << i;
            }
        }
        // The span is empty here, but the loop above skips the two pixels around the centre, 128
        // and 129 for a length of 258. The sum over the whole slider covers them too.
        if (c.centred && v == 0.5) {
            int any = 0;
            for (int n : lit)
                any += n;
            EXPECT_EQ(any, 0);
        }
    }

    // Disabled: no track at all.
    slider->setEnabled(false);
    slider->setValue(1.0, juce::dontSendNotification);
    int any = 0;
    for (int n : litAlong(paintOf(*slider), c.horizontal))
        any += n;
    EXPECT_EQ(any, 0);
}

TEST_P(Linear, ThumbIsDrawnAtHalfSizeCentredOnThePosition)
{
    const LinearCase& c = GetParam();
    TestLook<0> look0;
    TestLook<1> look1;
    // The casts give the list one element type. Both looks are tried on each slider, since the
    // thumb's place must not depend on how the track is lit.
    for (auto* images : {static_cast<juce::LookAndFeel*>(&look0), static_cast<juce::LookAndFeel*>(&look1)}) {
        const auto thumb = test::filledImage(c.thumbSide, c.thumbSide, juce::Colours::white);
        const auto track = test::filledImage(c.horizontal ? 2 * c.length : 36, c.horizontal ? 36 : 2 * c.length,
                                             juce::Colours::transparentBlack);
        look0.thumb = look1.thumb = thumb;
        look0.track = look1.track = track;
        slider->setLookAndFeel(images);
        for (bool enabled : {true, false}) {
            slider->setEnabled(enabled);
            for (double v : {0.0, 0.3, 1.0}) {
                slider->setValue(v, juce::dontSendNotification);
                const juce::Image image = paintOf(*slider);
                // Half the drawn side: a 48 pixel image is drawn 24 wide, so s is 12.
                const int s = c.thumbSide / 4;
                const int along = juce::roundToInt(thumbAt(v) - s), across = 9 - s;
                juce::Rectangle<int> expected = c.horizontal ? juce::Rectangle<int>(along, across, 2 * s, 2 * s)
                                                             : juce::Rectangle<int>(across, along, 2 * s, 2 * s);
                // The thumb can reach past the slider. At value 0 a 48 pixel thumb starts at 6 -
                // 12 = -6 along and 9 - 12 = -3 across, and only the part inside can be painted.
                expected = expected.getIntersection(image.getBounds());
                // Grows into the bounding box of the pixels that are more than half opaque, which
                // leaves out faint edges from scaling.
                juce::Rectangle<int> drawn;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (image.getPixelAt(x, y).getAlpha() > 127)
                            drawn = drawn.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : drawn.getUnion({x, y, 1, 1});
                EXPECT_EQ(drawn, expected) << "value " << v << (enabled ? "" : ", disabled");
            }
        }
        slider->setLookAndFeel(nullptr);
    }
}

// The embedded art: nothing lit beyond the thumb, and the cached track untouched.
TEST_P(Linear, EmbeddedTrackIsDarkBeyondTheThumb)
{
    const LinearCase& c = GetParam();
    auto& look = dynamic_cast<juce::LookAndFeel_V3&>(slider->getLookAndFeel());
    const juce::Image track = c.centred ? dynamic_cast<LinearSliderLookAndFeelBase<1>&>(look).getTrackImage()
                                        : dynamic_cast<LinearSliderLookAndFeelBase<0>&>(look).getTrackImage();
    const juce::Image thumb = c.centred ? dynamic_cast<LinearSliderLookAndFeelBase<1>&>(look).getThumbImage()
                                        : dynamic_cast<LinearSliderLookAndFeelBase<0>&>(look).getThumbImage();
    EXPECT_EQ(thumb.getWidth(), c.thumbSide);
    EXPECT_EQ(thumb.getHeight(), c.thumbSide);
    // The loop below compares screen pixels with the art, so a wrong size ends the test at once.
    ASSERT_EQ(c.horizontal ? track.getWidth() : track.getHeight(), 2 * c.length);
    ASSERT_EQ(c.horizontal ? track.getHeight() : track.getWidth(), 36);
    // Image handles share their pixels, so drawing into the look's track would change the count
    // taken again at the end.
    const auto before = litAlong(track, c.horizontal);

    for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        slider->setValue(v, juce::dontSendNotification);
        const auto lit = litAlong(paintOf(*slider), c.horizontal);
        const double thumbCentre = thumbAt(v), half = c.thumbSide / 4.0, centre = c.length / 2.0;
        for (int i = 0; i < c.length; ++i) {
            // The visible thumb itself is allowed for by half its drawn side. At 67.5 with half
            // 12, a plain horizontal slider must be dark from pixel 80 on; a centred one of length
            // 258 must be dark up to pixel 54 and from 142 on.
            const bool beyond = c.centred ? (i > std::max(centre, thumbCentre) + half || i + 1 < std::min(centre, thumbCentre) - half)
                                          : (c.horizontal ? i > thumbCentre + half : i + 1 < thumbCentre - half);
            if (beyond) {
                EXPECT_EQ(lit[size_t(i)], 0) << "value " << v << ", pixel " << i;
            }
        }
    }
    EXPECT_EQ(litAlong(track, c.horizontal), before);
}

INSTANTIATE_TEST_SUITE_P(Widgets, Linear,
                         testing::Values(LinearCase{"HorizontalSliderLong", make<HorizontalSliderLong>(), true, false, 258, 48},
                                         LinearCase{"HorizontalSliderSmallIndicator", make<HorizontalSliderSmallIndicator>(),
                                                    true, false, 108, 36},
                                         LinearCase{"HorizontalSliderLongCentered", make<HorizontalSliderLongCentered>(), true,
                                                    true, 258, 48},
                                         LinearCase{"VerticalSliderLongCentered", make<VerticalSliderLongCentered>(), false,
                                                    true, 258, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

// A vertical slider that lights from its start: the bottom, where its minimum is.
TEST(LinearFromStart, VerticalTrackIsLitFromTheTopOfTheImageDownToTheThumb)
{
    auto look = trackOnly<0>(36, 516, 48);
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0, 0.0);
    slider.setLookAndFeel(&look);
    slider.setSize(18, 258);
    slider.setValue(0.25, juce::dontSendNotification);
    const auto lit = litAlong(paintOf(slider), false);
    const double thumb = 6 + 0.75 * 246; // the maximum is at the top
    // The thumb's centre is at 190.5, so row 188 above it is lit and row 192 below it is dark. Two
    // rows of distance keep clear of the blended edge.
    EXPECT_EQ(lit[size_t(thumb) - 2], 18);
    EXPECT_EQ(lit[size_t(thumb) + 2], 0);
    slider.setLookAndFeel(nullptr);
}

} // namespace
