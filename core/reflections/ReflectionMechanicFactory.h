/*
 * Declares the factory that chooses between the realtime and the fixed-pattern mechanic; both
 * methods are const and hand ownership to the caller through `out`, replacing what it held.
 */
#pragma once

#include "reflections/IReflectionMechanic.h"

namespace halvox::velk {

class ReflectionMechanicFactory : public IReflectionMechanicFactory {
public:
    void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                          VirtualAcoustics::Type type) const override;
    void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                  VirtualAcoustics::Type type) const override;
};

} // namespace halvox::velk
