/*
 * Builds a rising and a falling linear ramp once, then mixes the old signal into the new one in
 * place; the old signal must be in getBuffer() before process runs.
 */
#include "binaural/CrossFader.h"

#include <algorithm>

namespace halvox::velk {

CrossFader::CrossFader(std::uint64_t channels, std::uint64_t n) : length(n), table(2 * n), oldSignal(channels, n)
{
    if (n == 1) {
        // A one-sample fade is a plain switch; (N - 1) would divide 0 by 0.
        table[0] = 1.0f;
        table[1] = 0.0f;
        return;
    }
    const auto last = static_cast<float>(n - 1);
    // Both ramps reach their ends: with N = 5 the rising one is 0, 0.25, 0.5, 0.75, 1, so the
    // first output sample is all old and the last all new.
    for (std::uint64_t i = 0; i < n; ++i) {
        table[i] = static_cast<float>(i) / last;
        table[n + i] = static_cast<float>(n - 1 - i) / last;
    }
}

void CrossFader::process(MultichannelBuffer& buffer)
{
    const std::uint64_t channels = std::min(buffer.getNumChannels(), oldSignal.getNumChannels());
    const std::uint64_t frames = std::min(buffer.getNumFrames(), length);
    const float* rising = table.data();
    const float* falling = table.data() + length;
    for (std::uint64_t c = 0; c < channels; ++c) {
        float* out = buffer.getChannel(c);
        const float* old = oldSignal.getChannel(c);
        for (std::uint64_t j = 0; j < frames; ++j)
            out[j] = old[j] * falling[j] + out[j] * rising[j];
    }
}

} // namespace halvox::velk
