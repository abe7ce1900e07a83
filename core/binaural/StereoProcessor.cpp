#include "binaural/StereoProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

namespace halvox::velk {

namespace {
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
// Tap level: 0.4 plus up to 0.99 toward the near side, 0.895 straight ahead.
float tapLevel(float oneMinusOrPlusSine) { return oneMinusOrPlusSine * 1.65f * 0.5f * 0.6f + 0.4f; }
} // namespace

StereoPanningTable::StereoPanningTable(std::size_t n) : length(n)
{
    // At most one response per distinct grid angle; reserving keeps the pointers valid.
    store.reserve(static_cast<std::size_t>(columns) * 2 * length);
    const float* pole = responseFor(0.0f);
    for (int c = 1; c < columns; ++c) {
        grid[c][0] = pole;
        grid[c][rows - 1] = pole;
        const float* column = responseFor(5.0f * static_cast<float>(c - 36));
        for (int r = 1; r < rows - 1; ++r)
            grid[c][r] = column;
    }
    grid[0] = grid[columns - 1]; // -180 is +180
}

const float* StereoPanningTable::responseFor(float angleDegrees)
{
    const float s = std::sin(angleDegrees * twoPi / 360.0f);
    for (std::size_t i = 0; i < sines.size(); ++i)
        if (std::bit_cast<std::uint32_t>(sines[i]) == std::bit_cast<std::uint32_t>(s))
            return store.data() + i * 2 * length;

    sines.push_back(s);
    const std::size_t start = store.size();
    store.resize(start + 2 * length, 0.0f);
    float* response = store.data() + start;
    if (length == 0)
        return response;
    // Interleaved frames would carry the near tap on channel 0 at frame d and the far tap on
    // channel 1 at frame half - d; stored de-interleaved like an HRIR, channel 1 comes first.
    const float half = static_cast<float>(length) * 0.5f;
    const auto d = static_cast<std::size_t>(half * (s + 1.0f) * 0.5f);
    const auto mirrored = static_cast<std::size_t>(half) - d;
    response[length + d] = tapLevel(1.0f - s);
    response[mirrored] = tapLevel(1.0f + s);
    return response;
}

std::shared_ptr<const StereoPanningTable> StereoPanningTable::forLength(std::size_t length)
{
    static std::mutex mutex;
    static std::map<std::size_t, std::weak_ptr<const StereoPanningTable>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& slot = tables[length];
    if (auto existing = slot.lock())
        return existing;
    auto table = std::make_shared<const StereoPanningTable>(length);
    slot = table;
    return table;
}

StereoProcessor::StereoProcessor(std::size_t n, int sampleRate)
    : length(n), builtForRate(sampleRate), table(StereoPanningTable::forLength(n))
{
    // The responses depend on the length only; the rate just records what they were built for.
}

void StereoProcessor::process(MultichannelBuffer& buffer)
{
    const int a = std::min(std::max(lookupAzimuth, -180), 180) + 180;
    const int e = std::min(std::max(lookupElevation, -90), 90) + 90;
    const float* response = table->cell(a / 5, e / 5);
    const std::size_t frames = std::min<std::size_t>(length, buffer.getNumFrames());
    if (frames == 0)
        return;
    for (std::uint64_t c = 0; c < std::min<std::uint64_t>(2, buffer.getNumChannels()); ++c)
        std::memcpy(buffer.getChannel(c), response + c * length, frames * sizeof(float));
}

} // namespace halvox::velk
