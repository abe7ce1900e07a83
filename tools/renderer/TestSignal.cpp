/*
 * Fills a mono buffer with bursts of noise from a generator with a fixed seed. testSignalFrames
 * sets its length, so a size worked out beforehand agrees with the buffer.
 */
#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace halvox::render {

std::uint64_t testSignalFrames(double seconds, double sampleRate)
{
    // Negative lengths count as zero, and a fraction of a frame is dropped.
    return static_cast<std::uint64_t>(std::max(seconds, 0.0) * sampleRate);
}

Audio testSignal(double seconds, double sampleRate)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    const auto frames = testSignalFrames(seconds, sampleRate);
    audio.channels.assign(1, std::vector<float>(frames, 0.0f));

    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double burst = 0.08, gap = 0.04, pause = 0.32, edge = 0.005;
    // 4 * 0.12 + 0.32 = 0.8 s for one group and its pause.
    const double period = 4 * (burst + gap) + pause;
    const float peak = std::pow(10.0f, -12.0f / 20.0f);
    for (std::uint64_t n = 0; n < frames; ++n) {
        const double t = std::fmod(static_cast<double>(n) / sampleRate, period);
        const double inBurst = std::fmod(t, burst + gap);
        // Silent frames keep their zeros and draw no random number.
        if (t >= 4 * (burst + gap) || inBurst >= burst)
            continue;
        // Raised-cosine edges keep the bursts free of clicks.
        const double rise = std::min({1.0, inBurst / edge, (burst - inBurst) / edge});
        const double shape = 0.5 - 0.5 * std::cos(std::numbers::pi * rise);
        audio.channels[0][n] = peak * static_cast<float>(shape) * noise(rng);
    }
    return audio;
}

} // namespace halvox::render
