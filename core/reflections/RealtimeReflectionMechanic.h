#pragma once

#include "reflections/IReflectionMechanic.h"
#include "reflections/ReflectionPreset.h"

#include <array>
#include <vector>

namespace halvox::velk {

// Six first-order image sources of a shoe-box room built from the wall distances of the view.
// Only the directions, gains and branches of the room's first six preset entries are used.
class RealtimeReflectionMechanic : public IReflectionMechanic {
public:
    RealtimeReflectionMechanic(const IReflectionPresetFactory& presets, float sampleRate, VirtualAcoustics::Type type);

    // Exactly the first six entries: ceiling, floor, front, back, left, right.
    void getReflections(ReflectionList& out) const override;
    void update(ReflectionList& list, const ISpatialParameterSetView& view, std::int32_t delayLimit) override;
    std::uint64_t getBufferLength() const override { return 8192; }
    std::uint64_t getMaxDelay() const override;

    static constexpr std::size_t imageSources = 6;

private:
    std::vector<Reflection> entries;
    float sampleRate;
    float presetGain = 0.0f;
    float samplesPerMetre;
    VirtualAcoustics::Type roomType;
    // top, bottom, front, back, left, right as last seen; NaN until the first update.
    std::array<float, imageSources> walls;
};

} // namespace halvox::velk
