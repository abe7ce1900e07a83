#pragma once

#include "editor/kit/Markers.h"
#include "editor/scaling/UiScaleSynchronizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// Watches the user area of the display that holds the component (every 50 ms) and
// reports changes of its size; a move alone is not reported.
class ScreenSizeChangeNotifier : public IScreenSizeChangeNotifier, public IPresenter, private juce::Timer {
public:
    explicit ScreenSizeChangeNotifier(juce::Component& component);
    ~ScreenSizeChangeNotifier() override;

    ScreenSize getScreenSize() const override { return {userArea.getWidth(), userArea.getHeight()}; }
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override { listeners.remove(listener); }

    // The timer's work, callable directly.
    void poll();

private:
    void timerCallback() override { poll(); }
    // The display of the component, else the main one; null when JUCE knows none.
    const juce::Displays::Display* findDisplay() const;

    juce::Component& component;
    juce::Rectangle<int> userArea;
    juce::ListenerList<Listener> listeners;
};

} // namespace halvox
