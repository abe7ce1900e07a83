#pragma once

#include "ambisonics/AmbisonicsField.h"
#include "engine/Processors.h"
#include "templates/SmoothValue.h"

#include <array>
#include <cstdint>

namespace halvox::velk {

// Encodes a mono signal into an Ambisonic field of up to third order. Each channel gain
// ramps linearly over 5 ms to its new weight; the input is added to the output.
template <typename Field>
class AmbisonicSpatializer : public ISpatializer {
public:
    // channelCount 4, 9 or 16; larger counts are limited to the 16 channels of third order.
    AmbisonicSpatializer(std::uint64_t channelCount, double sampleRate);

    void setPosition(const SpatializerDirection& direction, float gain, float lfeGain) override;
    void process(ChannelView input, MultichannelBuffer& output) override;

    std::uint64_t getNumChannels() const { return numChannels; }

private:
    std::uint64_t numChannels;
    SpatializerDirection lastDirection;
    Field field;
    float lastGain = 0.0f;
    std::array<tamb::SmoothValue<float>, maxAmbisonicChannels> gains;
};

extern template class AmbisonicSpatializer<AmbixAmbisonicsField>;
extern template class AmbisonicSpatializer<FumaAmbisonicsField>;

} // namespace halvox::velk
