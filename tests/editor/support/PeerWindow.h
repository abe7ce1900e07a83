#pragma once

// Tests that need real mouse dispatch: a window on the (virtual) display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace halvox::test {

// A panel-sized window on the (virtual) display, driven by mouse events through its peer as
// the windowing system would deliver them.
struct PeerWindow {
    PeerWindow()
    {
        panel.setBounds(50, 50, 960, 444);
        panel.addToDesktop(0);
        panel.setVisible(true);
        // Lets the window reach the screen before the first event.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
    ~PeerWindow() { panel.removeFromDesktop(); }

    void mouse(juce::Point<float> at, bool down)
    {
        auto* peer = panel.getPeer();
        ASSERT_NE(peer, nullptr);
        time += 50;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component panel;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace halvox::test
