/*
 * Imitates air absorption by running a low-pass and then a high-pass over each channel in place.
 * The constructor sets both cut-offs from the current distance, and process works them out again
 * for each block, once for all channels.
 */
#include "input/AirFilterProcessor.h"

#include <algorithm>
#include <stdexcept>

namespace halvox::velk {

AirFilterProcessor::AirFilterProcessor(double sampleRate, std::uint64_t channels, const float* d,
                                       const IGenericBiquadFilterFactory& factory)
    : distance(d), channelCount(channels)
{
    if (!distance)
        throw std::invalid_argument("air filter needs its distance");
    lowPasses.reserve(channelCount);
    highPasses.reserve(channelCount);
    for (std::uint64_t c = 0; c < channelCount; ++c) {
        std::unique_ptr<IGenericBiquadFilter> low, high;
        factory.createSmoothLowpass(low, sampleRate, lowPassFor(*distance), 0.707f, 0.0f);
        factory.createSmoothHighpass(high, sampleRate, highPassFor(*distance), 0.707f, 0.0f);
        lowPasses.push_back(std::move(low));
        highPasses.push_back(std::move(high));
    }
}

// Three straight pieces that meet at 11000 Hz for 10 and at 8500 Hz for 15, so the cut-off does
// not jump. At 12 it is 11000 - 5000 * 2 / 10 = 10000 Hz.
float AirFilterProcessor::lowPassFor(float d)
{
    float hz;
    if (d < 10.0f)
        hz = 20000.0f - 9000.0f * d / 10.0f;
    else if (d < 15.0f)
        hz = 11000.0f - 5000.0f * (d - 10.0f) / 10.0f;
    else
        hz = 7000.0f - 3000.0f * (d - 20.0f) / 10.0f;
    return std::max(hz, 3000.0f);
}

// A distance of 15 gives 130 * 15 / 30 + 10 = 75 Hz.
float AirFilterProcessor::highPassFor(float d) { return d < 30.0f ? 130.0f * d / 30.0f + 10.0f : 140.0f; }

void AirFilterProcessor::process(MultichannelBuffer& buffer)
{
    // The filters ignore a frequency they already have, and a NaN.
    const float d = *distance;
    const float low = lowPassFor(d), high = highPassFor(d);
    for (std::uint64_t c = 0; c < channelCount; ++c) {
        // A channel the buffer lacks gets a default view, so getChannelView is never asked for an
        // index out of range.
        const ChannelView view = c < buffer.getNumChannels() ? buffer.getChannelView(c) : ChannelView{};
        lowPasses[c]->setFrequency(low);
        highPasses[c]->setFrequency(high);
        lowPasses[c]->process(view);
        highPasses[c]->process(view);
    }
}

} // namespace halvox::velk
