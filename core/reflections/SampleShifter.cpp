#include "reflections/SampleShifter.h"

#include <algorithm>
#include <stdexcept>

namespace halvox::velk {

SampleShifter::SampleShifter(std::uint64_t channels, std::uint64_t maxSize)
    : channelCount(channels), maxBufferSize(maxSize), internal(channels, maxSize)
{
}

void SampleShifter::process(MultichannelBuffer& buffer)
{
    const std::uint64_t frames = buffer.getNumFrames();
    if (frames > maxBufferSize)
        throw std::out_of_range("Passed buffer is bigger than maxBufferSize");
    if (frames == 0)
        return;
    const std::uint64_t m = std::min(shift, frames);
    const std::uint64_t channels = std::min(buffer.getNumChannels(), channelCount);
    for (std::uint64_t c = 0; c < channels; ++c) {
        float* data = buffer.getChannel(c);
        float* scratch = internal.getChannel(c);
        // Only the head needs zeros: everything from m on is overwritten.
        std::fill(scratch, scratch + m, 0.0f);
        std::copy(data, data + (frames - m), scratch + m);
        std::copy(scratch, scratch + frames, data);
    }
}

} // namespace halvox::velk
