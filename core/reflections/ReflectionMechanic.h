#pragma once

#include "reflections/IReflectionMechanic.h"
#include "reflections/ReflectionPreset.h"

#include <vector>

namespace halvox::velk {

// Plays the room type's fixed pattern, turned with the source and faded with its distance.
class ReflectionMechanic : public IReflectionMechanic {
public:
    ReflectionMechanic(const IReflectionPresetFactory& presets, float sampleRate, VirtualAcoustics::Type type);

    void getReflections(ReflectionList& out) const override;
    void update(ReflectionList& list, const ISpatialParameterSetView& view, std::int32_t delayLimit) override;
    std::uint64_t getBufferLength() const override { return bufferLength; }
    std::uint64_t getMaxDelay() const override;

private:
    std::vector<Reflection> entries; // base values: offsets, scaled delays, gains x 0.55
    float sampleRate;
    std::uint64_t bufferLength = 0;
    float presetGain = 0.0f;
    float samplesPerMetre;
    VirtualAcoustics::Type roomType;
};

} // namespace halvox::velk
