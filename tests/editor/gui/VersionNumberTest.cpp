/*
 * Drives the version component through presses, drags and releases, and compares the visibility of
 * its label with the expected state after each step. The bool value handed to the component must
 * agree with the label throughout, since it is how other code learns of the state.
 */
#include "editor/overlay/VersionNumberComponent.h"

#include "support/PeerWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace halvox;
using test::PeerWindow;

TEST(VersionNumber, ShowsTheVersionOnlyWhileTheMouseIsHeldOnIt)
{
    ASSERT_NE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "needs an X display";
    PeerWindow window;
    BoolValue shown;
    VersionNumberComponent version(shown);
    window.panel.addAndMakeVisible(version);
    const juce::Label& label = version.getLabel();

    struct Step {
        const char* what;
        juce::Point<float> at;
        bool down, labelShown;
    };
    // The button stays down during the drag, so the label must remain although the mouse has left
    // the component. A press that starts elsewhere must not show it.
    for (const Step& s : {Step{"hover", {880, 30}, false, false}, Step{"press", {880, 30}, true, true},
                          Step{"drag out while held", {400, 300}, true, true},
                          Step{"release outside", {400, 300}, false, false},
                          Step{"press elsewhere", {400, 300}, true, false},
                          Step{"release elsewhere", {400, 300}, false, false},
                          Step{"press again", {815, 65}, true, true}, Step{"release", {815, 65}, false, false}}) {
        window.mouse(s.at, s.down);
        EXPECT_EQ(label.isVisible(), s.labelShown) << s.what;
        EXPECT_EQ(shown.get(), s.labelShown) << s.what;
    }
    // Both positions are on screen, so their difference is the label's place within the panel,
    // wherever the window lies.
    EXPECT_EQ(label.getScreenBounds().getPosition() - window.panel.getScreenPosition(), juce::Point<int>(810, 60));
}

} // namespace
