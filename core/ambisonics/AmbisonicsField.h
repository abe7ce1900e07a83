#pragma once

#include <cstdint>

namespace halvox::velk {

// The most channels a field encodes: third order, (3 + 1)^2.
inline constexpr std::uint64_t maxAmbisonicChannels = 16;

// The stateless encoders of the two conventions. Angles are in radians with azimuth
// positive to the left; weights[0 .. channelCount) are written, no further channel is
// computed. channelCount must not exceed maxAmbisonicChannels.

// ambiX: ACN channel order, SN3D normalisation, no Condon-Shortley phase.
struct AmbixAmbisonicsField {
    void computeWeights(float azimuth, float elevation, std::uint64_t channelCount, float* weights) const;
};

// FuMa: channel order WXYZRSTUVKLMNOPQ, Furse-Malham weights (W at -3 dB, every other
// component peaking at 1).
struct FumaAmbisonicsField {
    void computeWeights(float azimuth, float elevation, std::uint64_t channelCount, float* weights) const;
};

} // namespace halvox::velk
