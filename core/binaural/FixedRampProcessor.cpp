#include "binaural/FixedRampProcessor.h"

#include <algorithm>

namespace halvox::velk {

FixedRampProcessor::FixedRampProcessor(std::uint64_t l, std::uint64_t n, float f, int k)
    : position(l), rampLength(n), factor(f), kind(k)
{
}

void FixedRampProcessor::process(MultichannelBuffer& buffer)
{
    const std::uint64_t frames = buffer.getNumFrames();
    rampLength = std::min(rampLength, frames);
    if (kind != 0 && kind != 1)
        return;
    const std::uint64_t n = rampLength;
    // The ramp ends at `position`; with a short response it would start before the buffer
    // (or end past it), and those samples do not exist.
    for (std::uint64_t c = 0; c < buffer.getNumChannels(); ++c) {
        float* data = buffer.getChannel(c);
        for (std::uint64_t k = 1; k <= n; ++k) {
            if (position + k < n + 1)
                continue;
            const std::uint64_t i = position + k - n - 1;
            if (i >= frames)
                break;
            if (kind == 1)
                data[i] /= static_cast<float>(k) * factor;
            else
                data[i] *= 1.0f - static_cast<float>(k) / static_cast<float>(n);
        }
    }
}

void FixedRampProcessorFactory::create(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t position,
                                       std::uint64_t rampLength, float factor, int kind) const
{
    out = std::make_unique<FixedRampProcessor>(position, rampLength, factor, kind);
}

} // namespace halvox::velk
