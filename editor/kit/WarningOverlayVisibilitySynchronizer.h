#pragma once

#include "editor/kit/BoolValue.h"
#include "editor/kit/Markers.h"

namespace halvox {

// overlayVisible = not (engineReady or suppress), kept up to date.
class WarningOverlayVisibilitySynchronizer : public ISynchronizer, private IBoolValue::Listener {
public:
    WarningOverlayVisibilitySynchronizer(IBoolValue& overlayVisible, IBoolValue& engineReady, IBoolValue& suppress);
    ~WarningOverlayVisibilitySynchronizer() override;

private:
    void valueChanged(bool) override { apply(); }
    void apply() { overlayVisible.set(!(engineReady.get() || suppress.get())); }

    IBoolValue& overlayVisible;
    IBoolValue& engineReady;
    IBoolValue& suppress;
};

} // namespace halvox
