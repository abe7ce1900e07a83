/*
 * Ties the persistent scale to the preferences file for as long as the object lives.
 */
#include "editor/scaling/PreferenceSynchronizer.h"

namespace halvox {

PreferenceSynchronizer::PreferenceSynchronizer(IPersistentPropertySet& properties, IPreferenceHandler& h)
    : scale(properties.getUiScale()), handler(h)
{
    if (handler.exists())
        scale.set(handler.getScaleFactor());
    else
        handler.setScaleFactor(scale.get());
    // Registered after the initial load, so the loaded value is not written straight back.
    scale.addListener(this);
}

PreferenceSynchronizer::~PreferenceSynchronizer() { scale.removeListener(this); }

} // namespace halvox
