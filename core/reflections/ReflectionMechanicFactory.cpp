/*
 * Builds one of two reflection mechanics for a sample rate and room type, handing each a preset
 * factory from which it can take the room's pattern.
 */
#include "reflections/ReflectionMechanicFactory.h"

#include "reflections/RealtimeReflectionMechanic.h"
#include "reflections/ReflectionMechanic.h"

namespace halvox::velk {

void ReflectionMechanicFactory::createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out,
                                                                 float sampleRate, VirtualAcoustics::Type type) const
{
    // This factory is destroyed on return, so the mechanic may use it only while being
    // constructed.
    const ReflectionPresetFactory presets;
    out = std::make_unique<RealtimeReflectionMechanic>(presets, sampleRate, type);
}

void ReflectionMechanicFactory::createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                                         VirtualAcoustics::Type type) const
{
    const ReflectionPresetFactory presets;
    out = std::make_unique<ReflectionMechanic>(presets, sampleRate, type);
}

} // namespace halvox::velk
