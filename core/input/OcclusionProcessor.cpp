/*
 * Muffles a source by running one low-pass per channel in place, with a shared cut-off that drops
 * as the occlusion amount grows. At an amount of exactly 0 the block passes unchanged and the
 * filters are not touched.
 */
#include "input/OcclusionProcessor.h"

#include <cmath>
#include <stdexcept>

namespace halvox::velk {

OcclusionProcessor::OcclusionProcessor(double sampleRate, std::uint64_t channels, const float* amount,
                                       const IGenericBiquadFilterFactory& factory)
    : occlusion(amount), channelCount(channels)
{
    if (!occlusion)
        throw std::invalid_argument("occlusion needs its amount");
    filters.reserve(channelCount);
    for (std::uint64_t c = 0; c < channelCount; ++c) {
        std::unique_ptr<IGenericBiquadFilter> f;
        // 100 Hz is just a starting value; process passes on the real cut-off before it filters a
        // block.
        factory.createSmoothLowpass(f, sampleRate, 100.0f, 0.707f, 0.0f);
        filters.push_back(std::move(f));
    }
}

// An amount of 0.25 gives 20000 * 100^0.75 / 100, about 6325 Hz.
float OcclusionProcessor::cutOffFor(float a) { return 20000.0f * std::pow(100.0f, 1.0f - a) / 100.0f; }

void OcclusionProcessor::process(MultichannelBuffer& buffer)
{
    const float a = *occlusion;
    if (a == 0.0f)
        return;
    const float fc = cutOffFor(a);
    for (std::uint64_t c = 0; c < channelCount; ++c) {
        filters[c]->setFrequency(fc);
        filters[c]->process(c < buffer.getNumChannels() ? buffer.getChannelView(c) : ChannelView{});
    }
}

} // namespace halvox::velk
