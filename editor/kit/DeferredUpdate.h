#pragma once

#include "editor/kit/MessageThreadId.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace halvox {

// Runs an update on the message thread for notifications that may come from any thread
// (the preparing host thread, the audio thread): on the message thread at once; elsewhere
// the notification only raises an atomic flag, with no lock and no allocation there, and a
// message-thread timer runs the update at its next tick. Several notifications before a
// tick give one update. Build and destroy it on the message thread: the thread it is built
// on is the one whose notifications run at once.
class DeferredUpdate : private juce::Timer {
public:
    DeferredUpdate(std::function<void()> update, int intervalMs);
    ~DeferredUpdate() override;

    DeferredUpdate(const DeferredUpdate&) = delete;
    DeferredUpdate& operator=(const DeferredUpdate&) = delete;

    void notify();
    // The timer's work, callable directly.
    void applyPending();

private:
    void timerCallback() override { applyPending(); }

    std::function<void()> update;
    const MessageThreadId messageThread;
    std::atomic<bool> pending{false};
};

} // namespace halvox
