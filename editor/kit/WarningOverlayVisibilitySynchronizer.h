#pragma once

#include "editor/kit/BoolValue.h"
#include "editor/kit/DeferredUpdate.h"
#include "editor/kit/Markers.h"

namespace halvox {

// overlayVisible = not (engineReady or suppress), kept up to date on the message thread.
// The engine-ready flag changes on the host thread that prepares the processor: a change
// there only raises an atomic flag, which a message-thread timer picks up, so the overlay
// (a component) is never touched off the message thread and the host thread neither locks
// nor allocates. Changes made on the message thread apply at once. Build and destroy it on
// the message thread.
class WarningOverlayVisibilitySynchronizer : public ISynchronizer, private IBoolValue::Listener {
public:
    WarningOverlayVisibilitySynchronizer(IBoolValue& overlayVisible, IBoolValue& engineReady, IBoolValue& suppress);
    ~WarningOverlayVisibilitySynchronizer() override;

    static constexpr int pollIntervalMs = 30;

private:
    void valueChanged(bool) override { deferred.notify(); }
    void apply() { overlayVisible.set(!(engineReady.get() || suppress.get())); }

    IBoolValue& overlayVisible;
    IBoolValue& engineReady;
    IBoolValue& suppress;
    DeferredUpdate deferred{[this] { apply(); }, pollIntervalMs};
};

} // namespace halvox
