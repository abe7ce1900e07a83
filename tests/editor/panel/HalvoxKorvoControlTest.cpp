/*
 * Builds the whole panel on a BoolValue and checks it from outside: slider settings, value box
 * text, Tab order, child order, scaling, the overlay and painting. Each fixture test gets its own
 * fresh panel, so a value or flag set in one cannot leak into the next. Tables of expected rows
 * drive the checks that repeat per control, with the slider's name or the row index printed on
 * failure. The last test needs no panel and renders a text button alone into an image.
 */
#include "editor/kit/BoolValue.h"
#include "editor/panel/HalvoxKorvoControl.h"

#include "support/PictureFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvox;

class Panel : public ::testing::Test {
protected:
    // Declaration order matters here: the flag is built before the panel's constructor receives
    // it, and it is destroyed after the panel. Tests change the flag later and expect the panel to
    // react.
    BoolValue engineReady;
    HalvoxKorvoControl panel{engineReady};
};

TEST_F(Panel, SlidersHaveTheRangesSkewsAndResetsOfTheirParameters)
{
    struct Row {
        juce::Slider* slider;
        double minimum, maximum, skew, reset;
    };
    auto& p = panel;
    const Row rows[] = {
        {&p.azimuth.getSlider(), -180, 180, 1, 0},
        {&p.elevation.getSlider(), -90, 90, 1, 0},
        {&p.distance.getSlider(), 0.1, 30, 1, 3},
        {&p.azimuthScale.getSlider(), 0.2, 4, 0.44, 1},
        {&p.occlusion.getSlider(), 0, 1, 1, 0},
        {&p.clarity.getSlider(), 0, 100, 1, 0},
        {&p.distanceScale.getSlider(), 0.01, 10, 0.295, 1},
        {&p.roomSize.getSlider(), 50, 100, 1, 100},
        {&p.reverbLowPass.getSlider(), 20, 20000, 0.45, 20000},
        {&p.reflectionLowPass.getSlider(), 20, 20000, 0.45, 20000},
        {&p.reverbHighPass.getSlider(), 20, 20000, 0.45, 20},
        {&p.reflectionHighPass.getSlider(), 20, 20000, 0.45, 20},
        {&p.leftWall.getSlider(), 0, 30, 1, 11},
        {&p.frontWall.getSlider(), 0, 30, 1, 8.5},
        {&p.rightWall.getSlider(), 0, 30, 1, 10.5},
        {&p.topWall.getSlider(), 0, 30, 1, 5.5},
        {&p.backWall.getSlider(), 0, 30, 1, 8},
        {&p.bottomWall.getSlider(), 0, 30, 1, 1.8},
        {&p.stereoWidth.getSlider(), 0, 180, 1, 60},
        {&p.lfeGain.getSlider(), -96, 24, 1, -96},
        {&p.masterGain.getSlider(), -96, 24, 1, 0},
        {&p.directLevel.getSlider(), -96, 24, 1, 0},
        {&p.reverbLevel.getSlider(), -96, 24, 1, 0},
        {&p.reflectionLevel.getSlider(), -96, 24, 1, 0},
    };
    for (const Row& r : rows) {
        const auto name = r.slider->getName();
        EXPECT_DOUBLE_EQ(r.slider->getMinimum(), r.minimum) << name;
        EXPECT_DOUBLE_EQ(r.slider->getMaximum(), r.maximum) << name;
        // An interval of 0 leaves the slider continuous, so the decimals seen in a value box come
        // from formatting the text, not from snapping the value.
        EXPECT_EQ(r.slider->getInterval(), 0.0) << name;
        // JUCE maps a value to slider travel as ((value - minimum) / range) ^ skew, so a skew
        // below 1 gives the low values more room. For azimuthScale the middle of the travel is 0.2
        // + 3.8 * 0.5^(1/0.44), about 0.99, close to its reset value of 1. For the filters with
        // 0.45 it is about 4300.
        EXPECT_NEAR(r.slider->getSkewFactor(), r.skew, 1e-9) << name;
        EXPECT_FALSE(r.slider->isSymmetricSkew()) << name;
        EXPECT_TRUE(r.slider->isDoubleClickReturnEnabled()) << name;
        EXPECT_DOUBLE_EQ(r.slider->getDoubleClickReturnValue(), r.reset) << name;
    }
}

TEST_F(Panel, ValueBoxesHaveTheirDecimals)
{
    auto& p = panel;
    struct Row {
        ISliderPresenter* presenter;
        dynamic::SliderTextBox* box;
        double value;
        const char* text;
    };
    // The rows cover boxes with none, one and two decimals. 1.25 is exact in binary and so a true
    // tie at one decimal; the expected 1.2 keeps the even digit instead of rounding up. 12.4 and
    // 42.6 show that whole-number boxes round to nearest rather than cut off.
    const Row rows[] = {
        {&p.azimuth, &p.azimuth.getTextBox(), 12.4, "12"},
        {&p.distance, &p.distance.getTextBox(), 3.456, "3.46"},
        {&p.azimuthScale, &p.azimuthScale.getTextBox(), 1.25, "1.2"},
        {&p.occlusion, &p.occlusion.getTextBox(), 0.5, "0.50"},
        {&p.masterGain, &p.masterGain.getTextBox(), -6.04, "-6.0"},
        {&p.leftWall, &p.leftWall.getTextBox(), 11, "11.0"},
        {&p.clarity, &p.clarity.getTextBox(), 42.6, "43"},
        {&p.distanceScale, &p.distanceScale.getTextBox(), 1, "1.00"},
    };
    for (const Row& r : rows) {
        r.presenter->setValue(r.value);
        EXPECT_EQ(r.box->getLabel().getText(), r.text);
    }
}

TEST_F(Panel, TakesNoFocusAndOrdersTheValueBoxes)
{
    EXPECT_FALSE(panel.getWantsKeyboardFocus());
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 960, 444));
    auto& p = panel;
    const juce::Component* order[] = {
        &p.azimuth.getTextBox(), &p.elevation.getTextBox(), &p.distance.getTextBox(), &p.directLevel.getTextBox(),
        &p.azimuthScale.getTextBox(), &p.distanceScale.getTextBox(), &p.occlusion.getTextBox(),
        &p.clarity.getTextBox(), &p.reverbHighPass.getTextBox(), &p.reverbLowPass.getTextBox(),
        &p.reverbLevel.getTextBox(), &p.roomSize.getTextBox(), &p.reflectionHighPass.getTextBox(),
        &p.reflectionLowPass.getTextBox(), &p.reflectionLevel.getTextBox(), &p.leftWall.getTextBox(),
        &p.frontWall.getTextBox(), &p.rightWall.getTextBox(), &p.topWall.getTextBox(), &p.backWall.getTextBox(),
        &p.bottomWall.getTextBox(), &p.stereoWidth.getTextBox(), &p.masterGain.getTextBox(),
        &p.lfeGain.getTextBox()};
    // Orders start at 1 because JUCE reads 0 as "no explicit order" and sorts such components
    // after the numbered ones. A new value box needs a place in this list, and the ones behind it
    // move up by one.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(order[i]->getExplicitFocusOrder(), i + 1) << i;

    // Tab visits the boxes' editable labels in that order, before anything else.
    juce::KeyboardFocusTraverser traverser;
    const auto visited = traverser.getAllComponents(&panel);
    // Stops the test here when too few components are found, since the loop below indexes the
    // first 24 without a check.
    ASSERT_GE(visited.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i)
        EXPECT_EQ(visited[i]->getParentComponent(), order[i]) << i << " " << visited[i]->getName();
}

TEST_F(Panel, ChildrenLieInTheirOrderAndOnlyGraphAndOverlayStartHidden)
{
    const auto& children = panel.getChildren();
    ASSERT_FALSE(children.isEmpty());
    // JUCE paints children from first to last, so the index is also the stacking order. The pad
    // lies at the very back, and the overlay has to stay last to cover everything else when it is
    // shown.
    EXPECT_EQ(children.getFirst(), &panel.xyPad);
    EXPECT_EQ(children[1], &panel.polarToggle);
    EXPECT_EQ(children[2], &panel.azimuth.getSlider());
    EXPECT_EQ(children[3], &panel.azimuth.getTextBox());
    EXPECT_EQ(children.getLast(), &panel.warningOverlay);
    EXPECT_EQ(children[children.size() - 2], &panel.versionLabel);
    EXPECT_EQ(children.indexOf(&panel.graph) + 1, children.indexOf(&panel.reverbToggle));
    EXPECT_EQ(children.indexOf(&panel.outputCombo) + 1, children.indexOf(&panel.masterGain.getSlider()));
    for (auto* child : children)
        if (child != &panel.warningOverlay) { // shown by its synchroniser: the engine is not ready
            EXPECT_EQ(child->isVisible(), child != &panel.graph) << child->getName();
        }
    EXPECT_TRUE(panel.warningOverlay.isVisible());
    // Pad, graph, 24 sliders with their boxes, 7 toggles, 2 menus, the light, logo, text
    // button, version label and overlay.
    EXPECT_EQ(children.size(), 1 + 1 + 48 + 7 + 2 + 1 + 1 + 1 + 1 + 1);
}

TEST_F(Panel, ScalesAsAWholeAboutItsOrigin)
{
    panel.setScale(1.5f);
    EXPECT_EQ(panel.getTransform(), juce::AffineTransform::scale(1.5f));
    // Scaling works through the transform alone: 960 x 444 times 1.5 gives 1440 x 666 as the
    // parent sees it. The children keep their unscaled bounds, which is why the occlusion knob is
    // still 36 x 36 below.
    EXPECT_EQ(panel.getBoundsInParent(), juce::Rectangle<int>(0, 0, 1440, 666));
    EXPECT_EQ(panel.occlusion.getSlider().getBounds(), juce::Rectangle<int>(357, 105, 36, 36));
}

TEST_F(Panel, TheOverlayFollowsTheEngineReadyFlag)
{
    EXPECT_TRUE(panel.warningOverlay.isVisible());
    engineReady.set(true);
    // Runs the message loop for 100 ms so that an update delivered through the message queue is
    // handled before the check. Without it the overlay could still be in its old state.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_FALSE(panel.warningOverlay.isVisible());
}

TEST_F(Panel, PaintsTheBackgroundOverBlackAndTheLogo)
{
    EXPECT_EQ(panel.background.getWidth(), 1920);
    // The art has twice the panel's resolution: 1920 x 840 covers 960 x 420, which leaves the rows
    // from 420 to 443 of the 444 to the black fill. The pixel read at y = 430 lies in that strip.
    EXPECT_EQ(panel.background.getHeight(), 840);
    EXPECT_TRUE(panel.logo.hasDrawing());
    juce::Image image(juce::Image::ARGB, 960, 444, true);
    {
        juce::Graphics g(image);
        // Calling paint directly draws the panel's own content without its children, so the logo
        // gets an image of its own further down.
        panel.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(480, 430), juce::Colours::black); // the strip below the art
    EXPECT_NE(image.getPixelAt(480, 200), juce::Colours::black);
    juce::Image logo(juce::Image::ARGB, 78, 24, true);
    {
        juce::Graphics g(logo);
        panel.logo.paint(g);
    }
    int drawn = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 78; ++x)
            if (logo.getPixelAt(x, y).getAlpha() > 0) {
                ++drawn;
                // 80 % of the full alpha 255 is 204; the limit of 205 leaves one step for
                // rounding.
                EXPECT_LE(logo.getPixelAt(x, y).getAlpha(), 205); // 80 % opacity
            }
    EXPECT_GT(drawn, 50);
}

TEST(TextOnlyTextButton, DrawsOnlyItsWhiteTextAndOwnsItsLook)
{
    dynamic::internal::TextButton<dynamic::internal::TextOnlyTextButtonLookAndFeel> button;
    EXPECT_EQ(&button.getLookAndFeel(), &button.getOwnLookAndFeel());
    EXPECT_EQ(button.getOwnLookAndFeel().findColour(juce::TextButton::textColourOffId), juce::Colours::white);
    button.setBounds(0, 0, 160, 24);
    button.setButtonText("Settings");
    juce::Image image(juce::Image::ARGB, 160, 24, true);
    {
        juce::Graphics g(image);
        // Passing true ignores the component's own alpha level, so the pixels depend on the
        // drawing alone. The image starts out transparent.
        button.paintEntireComponent(g, true);
    }
    int white = 0, rightHalf = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x) {
            const auto c = image.getPixelAt(x, y);
            // Counts just the solid core of the letters; the faint antialiased edge pixels fall
            // below the alpha limit.
            if (c.getAlpha() > 200 && c.getBrightness() > 0.9f) {
                ++white;
                // The comparison adds 1 for a pixel in columns 80 to 159 and 0 otherwise.
                // Left-aligned text as short as "Settings" has to end before the middle of the 160
                // pixel width.
                rightHalf += x >= 80;
            }
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(rightHalf, 0); // centred left
}

} // namespace
