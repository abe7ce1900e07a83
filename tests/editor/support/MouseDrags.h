/*
 * Plays a complete mouse drag on a component by calling its handlers directly, so neither a window
 * nor hit testing is involved.
 */
#pragma once

#include "support/MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox::test {

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys leftButtonWithAlt{juce::ModifierKeys::leftButtonModifier |
                                                  juce::ModifierKeys::altModifier};

// Press at `from`, drag through `to`, release there.
inline void dragOn(juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                   juce::ModifierKeys mods = leftButton)
{
    c.mouseDown(mouseEvent(c, from, mods, from));
    // Two drag steps, the first halfway: from 0, 0 to 10, 20 it is at 5, 10.
    const auto middle = from + (to - from) * 0.5f;
    c.mouseDrag(mouseEvent(c, middle, mods, from, 1, true));
    c.mouseDrag(mouseEvent(c, to, mods, from, 1, true));
    // The release drops the mouse button but keeps keys such as Alt.
    c.mouseUp(mouseEvent(c, to, mods.withoutMouseButtons(), from, 1, true));
}

} // namespace halvox::test
