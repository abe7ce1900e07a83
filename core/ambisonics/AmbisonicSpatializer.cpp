/*
 * Turns a source direction and gain into one smoothed gain per Ambisonic channel and adds the mono
 * input, scaled by those gains, to the output. setPosition asks the field for the weights and sets
 * ramp targets; process then advances the ramps one step per output sample. Both work on the same
 * gains array, so a new direction takes effect gradually from the next processed block.
 */
#include "ambisonics/AmbisonicSpatializer.h"

#include "templates/Angles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvox::velk {

namespace {
constexpr float rampMilliseconds = 5.0f;

// The comma operator drops each index and leaves one SmoothValue starting at 0, so the array is
// filled without a default constructor.
template <std::size_t... I>
std::array<tamb::SmoothValue<float>, sizeof...(I)> makeGains(double sampleRate, std::index_sequence<I...>)
{
    return {((void)I, tamb::SmoothValue<float>(0.0f, sampleRate, rampMilliseconds))...};
}
} // namespace

template <typename Field>
AmbisonicSpatializer<Field>::AmbisonicSpatializer(std::uint64_t channelCount, double sampleRate)
    : numChannels(std::min(channelCount, maxAmbisonicChannels)),
      gains(makeGains(sampleRate, std::make_index_sequence<maxAmbisonicChannels>{}))
{
}

template <typename Field>
void AmbisonicSpatializer<Field>::setPosition(const SpatializerDirection& direction, float gain, float)
{
    // An invalid direction never matches, so the weights are computed again on every such call.
    if (lastDirection.valid && direction.valid && direction.azimuth == lastDirection.azimuth &&
        direction.elevation == lastDirection.elevation && gain == lastGain)
        return;
    lastDirection = direction;
    lastGain = gain;

    // Whole degrees, and the Ambisonic azimuth is positive to the left.
    const float a = std::clamp(std::trunc(-direction.azimuth), -180.0f, 180.0f);
    // Truncation goes towards zero: an azimuth of 30.9 becomes -30 after the sign change, an
    // elevation of -12.7 becomes -12.
    const float e = std::clamp(std::trunc(direction.elevation), -90.0f, 90.0f);
    std::array<float, maxAmbisonicChannels> weights{};
    field.computeWeights(tamb::radians(a), tamb::radians(e), numChannels, weights.data());
    for (std::uint64_t c = 0; c < numChannels; ++c)
        gains[c].setTarget(weights[c] * gain);
}

template <typename Field>
void AmbisonicSpatializer<Field>::process(ChannelView input, MultichannelBuffer& output)
{
    const std::uint64_t frames = output.getNumFrames();
    // Reflections hand in empty or short views; only the samples that exist are read.
    const std::uint64_t readable = input.empty() ? 0 : std::min(input.frames, frames);
    const std::uint64_t channels = std::min(numChannels, output.getNumChannels());
    for (std::uint64_t c = 0; c < channels; ++c) {
        const ChannelView out = output.getChannelView(c);
        if (out.empty())
            continue;
        auto& g = gains[c];
        std::uint64_t i = 0;
        for (; i < readable; ++i)
            out[i] += g.getNext() * input[i];
        // The ramp keeps time with the output even where there is nothing to add.
        for (; i < frames; ++i)
            g.getNext();
    }
}

// The templates are defined in this file, so the header's extern declarations rely on these two
// instantiations.
template class AmbisonicSpatializer<AmbixAmbisonicsField>;
template class AmbisonicSpatializer<FumaAmbisonicsField>;

} // namespace halvox::velk
