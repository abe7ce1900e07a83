#pragma once

#include "editor/kit/Markers.h"
#include "editor/scaling/PersistentPropertySet.h"
#include "editor/scaling/PreferenceHandler.h"

namespace halvox {

// Reads the stored scale into the persistent scale once (or writes the current scale
// when there is no file), then writes the file on every change of the scale.
class PreferenceSynchronizer : public ISynchronizer, private IFloatValue::Listener {
public:
    PreferenceSynchronizer(IPersistentPropertySet& properties, IPreferenceHandler& handler);
    ~PreferenceSynchronizer() override;

private:
    void valueChanged(float) override { handler.setScaleFactor(scale.get()); }

    IFloatValue& scale;
    IPreferenceHandler& handler;
};

} // namespace halvox
