/*
 * Delays up to `channelCount` channels in place by moving samples towards the end and zeroing the
 * gap; further channels stay untouched. No history is kept, so each call stands alone.
 */
#include "reflections/SampleShifter.h"

#include <algorithm>
#include <stdexcept>

namespace halvox::velk {

SampleShifter::SampleShifter(std::uint64_t channels, std::uint64_t maxSize)
    : channelCount(channels), maxBufferSize(maxSize)
{
}

void SampleShifter::process(MultichannelBuffer& buffer)
{
    const std::uint64_t frames = buffer.getNumFrames();
    if (frames > maxBufferSize)
        throw std::out_of_range("Passed buffer is bigger than maxBufferSize");
    if (frames == 0)
        return;
    // Capped so that a shift beyond the buffer just clears it: 5 frames shifted by 2 keep the
    // first 3, shifted by 9 keep none.
    const std::uint64_t m = std::min(shift, frames);
    const std::uint64_t channels = std::min(buffer.getNumChannels(), channelCount);
    for (std::uint64_t c = 0; c < channels; ++c) {
        float* data = buffer.getChannel(c);
        // Moved from the back, so no sample is overwritten before it is read.
        std::copy_backward(data, data + (frames - m), data + frames);
        std::fill(data, data + m, 0.0f);
    }
}

} // namespace halvox::velk
