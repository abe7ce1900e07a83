#include "RoomResponseBuilder.h"

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace hvxdata {

namespace {

// Uniform in [-1, 1) from the generator's raw 32-bit words, so every platform makes the same
// files (the standard distributions are not pinned down bit for bit).
double uniform(std::mt19937& generator)
{
    return static_cast<double>(generator() >> 8) * (2.0 / 16777216.0) - 1.0;
}

// Two one-pole low-passes in a row.
class LowPass {
public:
    LowPass(double frequency, double sampleRate) : a(std::exp(-2.0 * std::numbers::pi * frequency / sampleRate)) {}
    double operator()(double x)
    {
        s1 = (1.0 - a) * x + a * s1;
        s2 = (1.0 - a) * s1 + a * s2;
        return s2;
    }

private:
    double a, s1 = 0, s2 = 0;
};

constexpr std::array<double, 3> bandEdges{1000.0, 4000.0, 10000.0};
// Decay time of each band as a fraction of the response length, lowest band first.
constexpr std::array<double, 4> bandDecay{1.0, 0.75, 0.5, 0.3};

} // namespace

std::vector<float> buildRoomResponse(int entry, float gain, std::int64_t frames, int sampleRate)
{
    if (frames <= 0 || !(gain > 0))
        throw std::invalid_argument("a room response needs frames and a gain");
    const auto n = static_cast<std::size_t>(frames);
    const double rise = std::min(0.005 * sampleRate, static_cast<double>(n) / 4.0);
    const double ln1000 = std::log(1000.0); // -60 dB in amplitude

    std::vector<double> out(2 * n, 0.0);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        std::mt19937 generator(static_cast<std::uint32_t>(0x48565835u + 7919u * static_cast<unsigned>(entry)
                                                           + 104729u * static_cast<unsigned>(ch)));
        std::array<LowPass, 3> splits{LowPass(bandEdges[0], sampleRate), LowPass(bandEdges[1], sampleRate),
                                      LowPass(bandEdges[2], sampleRate)};
        std::array<double, 4> step{}, envelope{};
        for (std::size_t b = 0; b < 4; ++b) {
            step[b] = std::exp(-ln1000 / (static_cast<double>(n) * bandDecay[b]));
            envelope[b] = 1.0;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Split the noise into bands: each band is what the next lower edge lets through of
            // what is left, so the four add up to the noise itself.
            double rest = uniform(generator);
            double sum = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                const double band = b < 3 ? splits[b](rest) : rest;
                rest -= band;
                sum += band * envelope[b];
                envelope[b] *= step[b];
            }
            const double t = static_cast<double>(i);
            const double onset = t < rise ? 0.5 * (1.0 - std::cos(std::numbers::pi * t / rise)) : 1.0;
            out[2 * i + ch] = sum * onset;
        }
    }

    double energy = 0;
    for (double v : out)
        energy += v * v / 2.0;
    const double scale = std::sqrt(roomEnergyAfterGain / energy) / static_cast<double>(gain);
    std::vector<float> samples(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        samples[i] = static_cast<float>(scale * out[i]);
    return samples;
}

RoomResponseFile buildRoomResponseFile(int sampleRate, const std::function<void(std::size_t, std::size_t)>& progress)
{
    RoomResponseFile file;
    file.offsets.assign(roomResponseEntries, 0);
    std::size_t done = 0;
    for (int entry = 1; entry <= roomResponseEntries; ++entry) {
        file.offsets[static_cast<std::size_t>(entry - 1)] = static_cast<std::int32_t>(file.samples.size() / 2);
        const RoomResponseRow* row = nullptr;
        for (const auto& r : roomResponseRows)
            if (r.entry == entry)
                row = &r;
        if (row == nullptr) {
            file.samples.insert(file.samples.end(), 2, 0.0f);
            continue;
        }
        const auto samples = buildRoomResponse(entry, row->gain, framesAtRate(row->length48k, sampleRate), sampleRate);
        file.samples.insert(file.samples.end(), samples.begin(), samples.end());
        if (progress)
            progress(++done, std::size(roomResponseRows));
    }
    return file;
}

} // namespace hvxdata
