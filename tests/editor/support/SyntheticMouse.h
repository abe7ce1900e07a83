#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox::test {

// A mouse event on a component, in its own coordinates, as JUCE would deliver it. The
// press happened at `down`; `dragged` says whether the mouse moved since.
inline juce::MouseEvent mouseEventOn(juce::Component& c, juce::Point<float> at, juce::Point<float> down,
                                     juce::ModifierKeys mods, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                            clicks, dragged);
}

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys leftButtonWithAlt{juce::ModifierKeys::leftButtonModifier |
                                                  juce::ModifierKeys::altModifier};

// Press at `from`, drag through `to`, release there.
inline void dragOn(juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                   juce::ModifierKeys mods = leftButton)
{
    c.mouseDown(mouseEventOn(c, from, from, mods));
    const auto middle = from + (to - from) * 0.5f;
    c.mouseDrag(mouseEventOn(c, middle, from, mods, 1, true));
    c.mouseDrag(mouseEventOn(c, to, from, mods, 1, true));
    c.mouseUp(mouseEventOn(c, to, from, mods.withoutMouseButtons(), 1, true));
}

} // namespace halvox::test
