/*
 * Multiplies a buffer by a gain that moves in equal steps per frame from a start to a target value
 * and then stays there. The current gain is kept between calls, so one ramp can span many blocks.
 */
#include "engine/Fade.h"

namespace halvox::velk {

namespace {
// Gain change per frame for a full 0 to 1 ramp: 100 ms at 44100 Hz gives 1000 / 4410000, about
// 0.000227, or 4410 frames. A zero length or rate gives a step of 1.
float stepOf(std::int64_t lengthMs, std::uint64_t sampleRate)
{
    const auto product = static_cast<std::uint64_t>(lengthMs) * sampleRate;
    return product == 0 ? 1.0f : 1000.0f / static_cast<float>(product);
}
} // namespace

Fade::Fade(std::int64_t lengthMs, std::uint64_t sampleRate, float startGain, float targetGain)
    : fadingIn(startGain <= targetGain), current(startGain), target(targetGain),
      step(stepOf(lengthMs, sampleRate))
{
}

void Fade::process(MultichannelBuffer& buffer)
{
    // A finished fade-in to unity costs nothing and leaves the samples bit for bit.
    if (fadingIn && current + step > target && target == 1.0f)
        return;

    const auto channels = buffer.getNumChannels();
    const auto frames = buffer.getNumFrames();
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (fadingIn) {
            const float g = current + step;
            // Jumps to the target once less than a full step would remain, so the gain never
            // overshoots: a step of 0.3 towards 1 gives 0.3, 0.6, 1.
            current = g + step > target ? target : g;
        } else {
            const float g = current - step;
            current = target > g - step ? target : g;
        }
        for (std::uint64_t c = 0; c < channels; ++c)
            buffer.getChannel(c)[i] *= current;
    }
}

void FadeFactory::create(std::unique_ptr<IFade>& out, const std::int64_t& lengthMs, std::uint64_t sampleRate,
                         float startGain, float targetGain) const
{
    out = std::make_unique<Fade>(lengthMs, sampleRate, startGain, targetGain);
}

} // namespace halvox::velk
