/*
 * Filters a pair of impulse responses in the frequency domain, overwriting the buffer. Both inputs
 * are copied and transformed before the core runs, because it needs the two spectra together; the
 * inverse results then go back only to channels the buffer has. No samples carry over from one
 * call to the next.
 */
#include "clarity/ClarityProcessor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace halvox::velk {

namespace {
constexpr std::uint64_t channelCount = 2;
}

ClarityProcessor::ClarityProcessor(std::uint64_t n, double /*sampleRate*/, const float& amount,
                                   const IClarityCoreFactory& coreFactory)
    : n(n),
      scale(1.0f / static_cast<float>(2 * n)),
      inputTime(channelCount, 2 * n),
      outputTime(channelCount, 2 * n),
      spectra(channelCount, n),
      fft(n, fft::Planning::Estimate)
{
    coreFactory.create(core, amount, n);
    if (!core)
        throw std::runtime_error("clarity: core factory made nothing");
}

void ClarityProcessor::process(MultichannelBuffer& buffer)
{
    const std::uint64_t frames = buffer.getNumFrames();
    const std::uint64_t channels = std::min(channelCount, buffer.getNumChannels());
    const std::uint64_t pairLength = std::min(n, frames);

    // A channel the buffer lacks counts as silence.
    for (std::uint64_t c = 0; c < channelCount; ++c) {
        float* time = inputTime.getChannel(c);
        const std::uint64_t copied = c < channels ? pairLength : 0;
        if (copied > 0)
            std::memcpy(time, buffer.getChannel(c), copied * sizeof(float));
        // Only the first half is rewritten; the second keeps the zeros it was constructed with,
        // the padding the longer filtered response needs.
        std::fill(time + copied, time + n, 0.0f);
        fft.forward(time, spectra[c].data);
    }

    core->process(spectra);

    // With N = 256, a buffer of 300 frames gets 300 samples, and one of 1024 gets 512 and then 512
    // zeros.
    const std::uint64_t written = std::min(2 * n, frames);
    for (std::uint64_t c = 0; c < channels; ++c) {
        // The spectra are rebuilt on every call, so the transform may consume them.
        float* time = outputTime.getChannel(c);
        fft.backwardDestroyingInput(spectra[c].data, time);
        float* out = buffer.getChannel(c);
        for (std::uint64_t i = 0; i < written; ++i)
            out[i] = time[i] * scale;
        std::fill(out + written, out + frames, 0.0f);
    }
}

} // namespace halvox::velk
