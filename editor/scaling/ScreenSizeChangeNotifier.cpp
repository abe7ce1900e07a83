/*
 * Polls the display under the component on a timer and tells listeners when its usable size
 * differs from the last one seen. The constructor records a starting size first, so listeners hear
 * only of later changes.
 */
#include "editor/scaling/ScreenSizeChangeNotifier.h"

#include <limits>

namespace halvox {

ScreenSizeChangeNotifier::ScreenSizeChangeNotifier(juce::Component& c) : component(c)
{
    if (const auto* display = findDisplay())
        userArea = display->userArea;
    else // no display known: do not shrink the window for a screen we cannot measure
        userArea = {0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    startTimer(50);
}

ScreenSizeChangeNotifier::~ScreenSizeChangeNotifier() { stopTimer(); }

void ScreenSizeChangeNotifier::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

const juce::Displays::Display* ScreenSizeChangeNotifier::findDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForRect(component.getScreenBounds()))
        return display;
    return displays.getPrimaryDisplay();
}

void ScreenSizeChangeNotifier::poll()
{
    const auto* display = findDisplay();
    if (display == nullptr)
        return;
    const auto area = display->userArea;
    // Only width and height are compared, so a taskbar moving from top to bottom at equal height
    // stays silent.
    if (area.getWidth() == userArea.getWidth() && area.getHeight() == userArea.getHeight())
        return;
    // Stored before the listeners run, so getScreenSize already returns the new size inside their
    // callbacks.
    userArea = area;
    const int w = area.getWidth();
    const int h = area.getHeight();
    listeners.call([w, h](Listener& l) { l.screenSizeChanged(w, h); });
}

} // namespace halvox
