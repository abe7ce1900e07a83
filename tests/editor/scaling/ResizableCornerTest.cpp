/*
 * Checks the resize corner's placement and drawing, the embedded SVG behind it, and the screen
 * notifier when there is no display. The corner is a child of a plain component, and each scale
 * change must recompute its bounds from the parent's current size. The notifier test ends by
 * feeding the notifier into the scale synchroniser, which must then leave the scale alone.
 */
#include "editor/scaling/ResizableCorner.h"
#include "editor/scaling/ScreenSizeChangeNotifier.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace halvox;

TEST(ResizableCorner, KeepsAScaledSquareAtTheBottomRightOfItsParent)
{
    struct Case {
        float scale;
        int side;
    };
    juce::Component window;
    window.setSize(960, 444);
    juce::ComponentBoundsConstrainer constrainer;
    ScaledResizableCorner corner(&window, &constrainer);
    window.addAndMakeVisible(corner);
    // The side is 10 times the scale with halves rounded up: 7.5 gives 8 and 12.5 gives 13, where
    // rounding halves to even would give 12. Going from 1.5 down to 0.75 also shows that scales do
    // not multiply up.
    for (const Case c : {Case{1.0f, 10}, Case{1.5f, 15}, Case{0.75f, 8}, Case{1.25f, 13}}) {
        corner.setScale(c.scale);
        EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(960 - c.side, 444 - c.side, c.side, c.side)) << c.scale;
        // Rescaling must not pile up drawings: one child remains after each call.
        ASSERT_EQ(corner.getNumChildComponents(), 1);
        auto* drawing = dynamic_cast<juce::Drawable*>(corner.getChildComponent(0));
        ASSERT_NE(drawing, nullptr);
        // The drawing is stretched over the corner less a tenth of its width on every side.
        const auto drawn = drawing->getDrawableBounds().transformedBy(drawing->getTransform());
        // For a side of 13 the inset is 1.3, so the drawing spans 1.3 to 11.7.
        const float inset = c.side / 10.0f;
        EXPECT_NEAR(drawn.getX(), inset, 1e-3f);
        EXPECT_NEAR(drawn.getY(), inset, 1e-3f);
        EXPECT_NEAR(drawn.getRight(), c.side - inset, 1e-3f);
        EXPECT_NEAR(drawn.getBottom(), c.side - inset, 1e-3f);
    }
    window.setSize(1200, 555);
    // The scale is the same as in the last round, yet the call must still move the corner to the
    // parent's new edge, at 1187, 542.
    corner.setScale(1.25f);
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(1200 - 13, 555 - 13, 13, 13));
}

TEST(ResizableCorner, DrawingIsAnEightByEightSvg)
{
    const juce::String svg = juce::String::fromUTF8(BinaryData::resizableCorner_svg, BinaryData::resizableCorner_svgSize);
    auto xml = juce::parseXML(svg);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "svg");
    EXPECT_EQ(xml->getStringAttribute("viewBox"), "0 0 8 8");
    // Pins the embedded file's byte count, so an edit to the SVG needs a new number here.
    EXPECT_EQ(BinaryData::resizableCorner_svgSize, 791);
    EXPECT_NE(juce::Drawable::createFromImageData(BinaryData::resizableCorner_svg, BinaryData::resizableCorner_svgSize),
              nullptr);
}

// This binary runs without a display: JUCE then knows no screen, and the window must not
// be shrunk for a screen that cannot be measured.
TEST(ScreenSizeChangeNotifier, WithoutAnyDisplayTheScreenCountsAsLargeEnough)
{
    // Precondition: on a machine with a display the test stops here, as the values below would not
    // apply.
    ASSERT_EQ(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    juce::Component window;
    window.setSize(960, 444);
    ScreenSizeChangeNotifier notifier(window);
    EXPECT_EQ(notifier.getScreenSize().width, std::numeric_limits<int>::max());
    EXPECT_EQ(notifier.getScreenSize().height, std::numeric_limits<int>::max());
    notifier.poll(); // nothing to compare with: no change reported, no crash

    // At 1.5 the window is 1440 by 666, which fits the unlimited screen, so the editor scale must
    // stay.
    FloatValue persistent(1.5f), editor(1.5f);
    UiScaleSynchronizer sync(notifier, persistent, editor, 960, 444);
    EXPECT_EQ(editor.get(), 1.5f);
}

} // namespace
