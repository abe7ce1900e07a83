#include "editor/kit/WarningOverlayVisibilitySynchronizer.h"

namespace halvox {

WarningOverlayVisibilitySynchronizer::WarningOverlayVisibilitySynchronizer(IBoolValue& visible, IBoolValue& ready,
                                                                           IBoolValue& suppressed)
    : overlayVisible(visible), engineReady(ready), suppress(suppressed)
{
    engineReady.addListener(this);
    suppress.addListener(this);
    apply();
}

WarningOverlayVisibilitySynchronizer::~WarningOverlayVisibilitySynchronizer()
{
    // Removal waits for a notification still running on the host thread.
    suppress.removeListener(this);
    engineReady.removeListener(this);
}

} // namespace halvox
