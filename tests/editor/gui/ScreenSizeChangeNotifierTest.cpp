/*
 * Puts a bare component on the desktop and checks that the notifier reports the user area of the
 * primary display, and that moving the component within that display calls no listener.
 */
#include "editor/scaling/ScreenSizeChangeNotifier.h"

#include <gtest/gtest.h>

namespace {

using namespace halvox;

struct Log : IScreenSizeChangeNotifier::Listener {
    int calls = 0;
    void screenSizeChanged(int, int) override { ++calls; }
};

// Runs under a virtual X display.
TEST(ScreenSizeChangeNotifier, ReportsTheUserAreaOfTheComponentsDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr) << "needs an X display (xvfb-run)";
    juce::Component window;
    window.setBounds(100, 100, 960, 444);
    window.addToDesktop(0);
    ScreenSizeChangeNotifier notifier(window);
    EXPECT_EQ(notifier.getScreenSize().width, display->userArea.getWidth());
    EXPECT_EQ(notifier.getScreenSize().height, display->userArea.getHeight());

    Log log;
    notifier.addListener(&log);
    notifier.addListener(nullptr);
    window.setTopLeftPosition(300, 200); // a move on the same display is no change
    notifier.poll();
    // Polling directly and then running the loop for 120 ms gives a late notification the chance
    // to arrive before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(120);
    EXPECT_EQ(log.calls, 0);
    // The log is declared after the notifier and so is destroyed first; removing it here keeps the
    // notifier from holding a pointer to a dead listener.
    notifier.removeListener(&log);
    window.removeFromDesktop();
}

} // namespace
