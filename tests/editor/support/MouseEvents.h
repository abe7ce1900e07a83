#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox::test {

// A mouse event of the main mouse source, as JUCE would deliver it to `target`, for tests
// that drive components without a window.
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                                   juce::Point<float> downAt, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            at,
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &target,
            &target,
            now,
            downAt,
            now,
            clicks,
            dragged};
}

} // namespace halvox::test
