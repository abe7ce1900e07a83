#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace halvox::test {

// Runs the message loop in short slices until done holds or the limit passes (a loaded
// machine may deliver timers late); tells which.
inline bool runMessageLoopUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

} // namespace halvox::test
