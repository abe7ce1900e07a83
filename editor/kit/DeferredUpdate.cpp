#include "editor/kit/DeferredUpdate.h"

#include <utility>

namespace halvox {

DeferredUpdate::DeferredUpdate(std::function<void()> u, int intervalMs) : update(std::move(u))
{
    startTimer(intervalMs);
}

DeferredUpdate::~DeferredUpdate() { stopTimer(); }

void DeferredUpdate::notify()
{
    // Not JUCE's message-thread check: that one locks a mutex.
    if (messageThread.isCurrentThread()) {
        pending.store(false);
        update();
    } else {
        pending.store(true);
    }
}

void DeferredUpdate::applyPending()
{
    // Reads the state as it is now: the update works from current values.
    if (pending.exchange(false))
        update();
}

} // namespace halvox
