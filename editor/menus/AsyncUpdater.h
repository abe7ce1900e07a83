#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace halvox {

// Runs one callback on the message thread after triggerAsyncUpdate; several triggers
// before it runs give one run.
class AsyncUpdater : public juce::AsyncUpdater {
public:
    explicit AsyncUpdater(std::function<void()> callback) : callback(std::move(callback)) {}
    ~AsyncUpdater() override { cancelPendingUpdate(); }

    // An empty callback throws std::bad_function_call.
    void handleAsyncUpdate() override { callback(); }

private:
    std::function<void()> callback;
};

} // namespace halvox
