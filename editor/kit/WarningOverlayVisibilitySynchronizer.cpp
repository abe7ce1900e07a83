#include "editor/kit/WarningOverlayVisibilitySynchronizer.h"

namespace halvox {

WarningOverlayVisibilitySynchronizer::WarningOverlayVisibilitySynchronizer(IBoolValue& visible, IBoolValue& ready,
                                                                           IBoolValue& suppressed)
    : overlayVisible(visible), engineReady(ready), suppress(suppressed)
{
    engineReady.addListener(this);
    suppress.addListener(this);
    apply();
    startTimer(pollIntervalMs);
}

WarningOverlayVisibilitySynchronizer::~WarningOverlayVisibilitySynchronizer()
{
    // Removal waits for a notification still running on the host thread.
    suppress.removeListener(this);
    engineReady.removeListener(this);
    stopTimer();
}

void WarningOverlayVisibilitySynchronizer::valueChanged(bool)
{
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        pending.store(false);
        apply();
    } else {
        pending.store(true);
    }
}

void WarningOverlayVisibilitySynchronizer::timerCallback()
{
    // Reads the flags as they are now: several changes before a tick give one update.
    if (pending.exchange(false))
        apply();
}

} // namespace halvox
