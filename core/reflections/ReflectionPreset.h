#pragma once

#include "rooms/VirtualAcoustics.h"

#include <array>
#include <cstdint>
#include <vector>

namespace halvox::velk {

// The fixed early-reflection pattern of one room type. Delays are samples at 44.1 kHz.
struct ReflectionPreset {
    using Geometry = std::array<float, 6>;

    ReflectionPreset() = default;
    ReflectionPreset(std::uint64_t length, std::uint64_t count, float gain, std::vector<std::int16_t> azimuths,
                     std::vector<std::int16_t> elevations, std::vector<std::int16_t> delays, std::vector<float> gains,
                     std::vector<std::uint64_t> accumulators, const Geometry& geometry);

    std::uint64_t length = 0; // reflection window at 44.1 kHz
    std::uint64_t count = 0;  // size of each list below
    float gain = 0.0f;        // overall linear gain of the room's reflections
    std::vector<std::int16_t> azimuths;
    std::vector<std::int16_t> elevations;
    std::vector<std::int16_t> delays;
    std::vector<float> gains;
    std::vector<std::uint64_t> accumulators; // filter branch, 0 or 1
    // Room dimensions in metres, carried with the pattern; nothing here reads them.
    Geometry geometry{2.2f, 1.9f, 3.0f, 1.5f, 2.5f, 2.7f};
};

class IReflectionPresetFactory {
public:
    virtual ~IReflectionPresetFactory() = default;
    // Types outside 1..47 give the default preset: no reflections.
    virtual void create(ReflectionPreset& out, VirtualAcoustics::Type type) const = 0;
};

class ReflectionPresetFactory : public IReflectionPresetFactory {
public:
    void create(ReflectionPreset& out, VirtualAcoustics::Type type) const override;
};

} // namespace halvox::velk
