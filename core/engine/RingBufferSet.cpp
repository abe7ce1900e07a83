/*
 * Buffers audio between blocks, with one ring of floats per channel. Every push and pop moves the
 * same number of frames through all rings, so they stay equally full and a frame keeps its
 * channels aligned. Nothing here takes a lock, so calls must not overlap.
 */
#include "engine/RingBufferSet.h"

#include <algorithm>

namespace halvox::velk {

RingBufferSet::RingBufferSet(std::uint64_t channelCount, std::uint64_t capacity)
{
    rings.reserve(channelCount);
    for (std::uint64_t c = 0; c < channelCount; ++c)
        rings.emplace_back(capacity);
}

void RingBufferSet::push(const MultichannelBuffer& source, std::uint64_t frames)
{
    // A source shorter than frames shortens the push; the difference is not padded with zeros.
    frames = std::min(frames, source.getNumFrames());
    for (std::uint64_t c = 0; c < rings.size(); ++c) {
        auto& ring = rings[c];
        if (c < source.getNumChannels()) {
            const float* samples = source.getChannel(c);
            for (std::uint64_t i = 0; i < frames; ++i)
                ring.push_back(samples[i]);
        } else {
            for (std::uint64_t i = 0; i < frames; ++i)
                ring.push_back(0.0f);
        }
    }
}

void RingBufferSet::pushZeros(std::uint64_t frames)
{
    for (auto& ring : rings)
        for (std::uint64_t i = 0; i < frames; ++i)
            ring.push_back(0.0f);
}

void RingBufferSet::pop(MultichannelBuffer& target, std::uint64_t frames)
{
    const auto count = std::min(frames, size());
    // With 5 frames stored, frames 4 and a target of 3 frames, count is 4 and written is 3: three
    // samples are copied, four are erased and one stays.
    const auto written = std::min(count, target.getNumFrames());
    for (std::uint64_t c = 0; c < rings.size(); ++c) {
        auto& ring = rings[c];
        const auto available = std::min<std::uint64_t>(count, ring.size());
        if (c < target.getNumChannels()) {
            float* samples = target.getChannel(c);
            const auto n = std::min(available, written);
            for (std::uint64_t i = 0; i < n; ++i)
                samples[i] = ring[i];
        }
        ring.erase_begin(available);
    }
}

} // namespace halvox::velk
