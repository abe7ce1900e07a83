/*
 * Turns a scattered set of measured ear responses into a fixed grid of directions at one sample
 * rate. Each response is resampled and split into a shape and an onset time, then grouped into
 * rings of equal elevation, with an averaged pole added as one more source. Every grid direction
 * mixes shapes, onsets and decibel levels with the same weights. Only after all directions are
 * mixed is the earliest onset known, so placing, cutting and scaling follow in a second pass.
 */
#include "HrirBuilder.h"

#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <stdexcept>

namespace hvxdata {

GridDirection fileDirection(std::size_t i)
{
    if (i == 0)
        return {0, -90};
    if (i <= 35)
        return {0, -85 + 5 * static_cast<int>(i - 1)};
    if (i == 36)
        return {0, 90};
    // Columns of 35 elevations follow the first 37 entries. For i = 1262, i - 37 is 1225, which
    // gives column 35 and remainder 0: azimuth 180, elevation -85.
    const std::size_t column = (i - 37) / 35;
    const int elevation = -85 + 5 * static_cast<int>((i - 37) % 35);
    const int azimuth = column < 35 ? -5 * static_cast<int>(column + 1) : 180 - 5 * static_cast<int>(column - 35);
    return {azimuth, elevation};
}

namespace {

// One ear's response with its onset taken out: shape[j] is the sample pre samples before the
// onset plus j, so responses can be mixed without smearing their arrival times.
struct Aligned {
    std::vector<double> shape;
    double onset = 0;
};

double levelDb(const std::vector<double>& x)
{
    double e = 0;
    for (double v : x)
        e += v * v;
    // The floor keeps the logarithm finite for a silent response, which then counts as -300 dB.
    return 10.0 * std::log10(std::max(e, 1e-30));
}

Aligned align(const std::vector<double>& ir, std::size_t pre)
{
    double peak = 0;
    for (double v : ir)
        peak = std::max(peak, std::abs(v));
    // The onset is the first sample that reaches a tenth of the peak, 20 dB below it. In a silent
    // response the peak is 0, the comparison fails at once and the onset is 0.
    std::size_t onset = 0;
    while (onset < ir.size() && std::abs(ir[onset]) < 0.1 * peak)
        ++onset;
    Aligned a;
    a.onset = static_cast<double>(onset);
    a.shape.assign(ir.size() + pre, 0.0);
    for (std::size_t j = 0; j < a.shape.size(); ++j) {
        // Puts the onset sample at shape[pre] for every response, which is what lets shapes be
        // added index by index. Positions before or after the measured samples stay zero.
        const long k = static_cast<long>(onset) - static_cast<long>(pre) + static_cast<long>(j);
        if (k >= 0 && k < static_cast<long>(ir.size()))
            a.shape[j] = ir[static_cast<std::size_t>(k)];
    }
    return a;
}

struct Ring {
    double elevation;
    std::vector<std::pair<double, std::size_t>> members; // (azimuth, source index), by azimuth
};

using Weights = std::vector<std::pair<std::size_t, double>>;

// Appends the two neighbours of the azimuth on this ring with linear weights that add up to scale.
// Members must be sorted and their azimuths are compared as values from 0 up to 360 degrees.
void ringWeights(const Ring& ring, double azimuth, double scale, Weights& out)
{
    const auto& m = ring.members;
    if (m.size() == 1) {
        out.push_back({m[0].second, scale});
        return;
    }
    // The second fmod is needed because the first keeps the sign: -5 becomes 355, and 360 becomes
    // 0.
    const double a = std::fmod(std::fmod(azimuth, 360.0) + 360.0, 360.0);
    // Starting from the last member covers an azimuth below the first one, whose lower neighbour
    // lies across the 0-degree seam.
    std::size_t lower = m.size() - 1;
    for (std::size_t j = 0; j < m.size(); ++j)
        if (m[j].first <= a)
            lower = j;
    const std::size_t upper = (lower + 1) % m.size();
    double gap = m[upper].first - m[lower].first;
    double offset = a - m[lower].first;
    // Unwraps the seam. With neighbours at 350 and 10 and an azimuth of 5, the gap goes from -340
    // to 20 and the offset from -345 to 15, so t is 0.75.
    if (gap <= 0)
        gap += 360.0;
    if (offset < 0)
        offset += 360.0;
    const double t = gap > 0 ? offset / gap : 0.0;
    out.push_back({m[lower].second, scale * (1.0 - t)});
    out.push_back({m[upper].second, scale * t});
}

} // namespace

std::vector<float> buildHrirFile(const MeasuredSet& measured, const HrirFamily& family,
                                 const std::function<void(std::size_t, std::size_t)>& progress)
{
    if (measured.directions.empty())
        throw std::runtime_error("the measured set holds no responses");
    const double rate = family.sampleRate;
    const auto lead = static_cast<std::size_t>(std::lround(0.15e-3 * rate));  // before the earliest onset
    const auto taper = static_cast<std::size_t>(std::lround(0.25e-3 * rate)); // fade at the end

    // Every measured ear at the family rate, aligned on its onset.
    const Resampler resample(measured.length, measured.sampleRate, rate);
    const std::size_t count = measured.directions.size();
    // The extra last element holds the pole, so weights can refer to it by index like a measured
    // source.
    std::vector<std::array<Aligned, 2>> sources(count + 1);
    for (std::size_t m = 0; m < count; ++m)
        for (std::size_t ear = 0; ear < 2; ++ear)
            sources[m][ear] = align(resample(measured.directions[m].ears[ear]), lead);

    // Keys are hundredths of a degree, so elevations that differ only by rounding share a ring.
    // The map's ascending order makes the first ring the lowest and the last the highest, which
    // the code below relies on.
    std::map<long, Ring> byElevation;
    for (std::size_t m = 0; m < count; ++m) {
        const auto& d = measured.directions[m];
        auto& ring = byElevation[std::lround(d.elevation * 100.0)];
        ring.elevation = d.elevation;
        ring.members.push_back({d.azimuth, m});
    }
    std::vector<Ring> rings;
    for (auto& [key, ring] : byElevation) {
        std::sort(ring.members.begin(), ring.members.end());
        rings.push_back(ring);
    }

    // The lower pole, which was not measured: the mean of the lowest ring, the same in every
    // azimuth and alike at both ears.
    const std::size_t pole = count;
    for (std::size_t ear = 0; ear < 2; ++ear) {
        Aligned mean;
        mean.shape.assign(sources[0][ear].shape.size(), 0.0);
        for (const auto& [azimuth, m] : rings.front().members) {
            for (std::size_t j = 0; j < mean.shape.size(); ++j)
                mean.shape[j] += sources[m][ear].shape[j];
            mean.onset += sources[m][ear].onset;
        }
        const double n = static_cast<double>(rings.front().members.size());
        for (double& v : mean.shape)
            v /= n;
        mean.onset /= n;
        sources[pole][ear] = mean;
    }

    std::vector<std::array<double, 2>> levels(count + 1);
    for (std::size_t m = 0; m <= count; ++m)
        for (std::size_t ear = 0; ear < 2; ++ear)
            levels[m][ear] = levelDb(sources[m][ear].shape);
    // The pole's level is the ring's mean level, not that of the mean response.
    for (std::size_t ear = 0; ear < 2; ++ear) {
        double meanDb = 0;
        for (const auto& [azimuth, m] : rings.front().members)
            meanDb += levels[m][ear] / static_cast<double>(rings.front().members.size());
        // Levels are energies in decibels, so dividing by 20 gives the factor for amplitudes.
        const double gain = std::pow(10.0, (meanDb - levels[pole][ear]) / 20.0);
        for (double& v : sources[pole][ear].shape)
            v *= gain;
        // Stored so that mixes using the pole aim for the corrected level.
        levels[pole][ear] = meanDb;
    }

    // Returns source indices with weights that add up to 1. Above the highest ring that ring is
    // used unchanged, so elevation has no effect there.
    const auto weightsFor = [&](double azimuth, double elevation) {
        Weights w;
        const Ring& lowest = rings.front();
        const Ring& highest = rings.back();
        if (elevation >= highest.elevation) {
            ringWeights(highest, azimuth, 1.0, w);
        } else if (elevation <= lowest.elevation) {
            // Share of the lowest ring against the pole at -90 degrees: with the lowest ring at
            // -30, an elevation of -60 gives 30 / 60 = 0.5 each.
            const double t = std::clamp((elevation + 90.0) / (lowest.elevation + 90.0), 0.0, 1.0);
            if (t > 0)
                ringWeights(lowest, azimuth, t, w);
            if (t < 1)
                w.push_back({pole, 1.0 - t});
        } else {
            // At least two rings exist here, since a single ring is caught by the branches above.
            // The search needs no bounds check because the elevation is below the highest ring.
            std::size_t upper = 1;
            while (rings[upper].elevation < elevation)
                ++upper;
            const Ring& below = rings[upper - 1];
            const Ring& above = rings[upper];
            const double t = (elevation - below.elevation) / (above.elevation - below.elevation);
            ringWeights(below, azimuth, 1.0 - t, w);
            ringWeights(above, azimuth, t, w);
        }
        return w;
    };

    std::vector<std::array<Aligned, 2>> mixed(hrirCount);
    long earliest = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < hrirCount; ++i) {
        const auto dir = fileDirection(i);
        const auto w = weightsFor(dir.azimuth, dir.elevation);
        for (std::size_t ear = 0; ear < 2; ++ear) {
            Aligned a;
            a.shape.assign(sources[0][ear].shape.size(), 0.0);
            double targetDb = 0;
            for (const auto& [source, weight] : w) {
                if (weight == 0)
                    continue;
                const auto& s = sources[source][ear];
                for (std::size_t j = 0; j < a.shape.size(); ++j)
                    a.shape[j] += weight * s.shape[j];
                a.onset += weight * s.onset;
                // Interpolating decibels means that equal parts of 0 dB and -6 dB aim for -3 dB.
                targetDb += weight * levels[source][ear];
            }
            // Responses that differ in their fine structure partly cancel when mixed; the
            // mix gets the level interpolated in decibels instead.
            const double gain = std::pow(10.0, (targetDb - levelDb(a.shape)) / 20.0);
            for (double& v : a.shape)
                v *= gain;
            // Taken over both ears and all directions, so that the common shift below keeps the
            // arrival differences between ears and between directions.
            earliest = std::min(earliest, std::lround(a.onset));
            mixed[i][ear] = std::move(a);
        }
        // As 2522 is 26 * 97, the last call here already reports the full count, and the callback
        // gets that count again at the end.
        if (progress && (i + 1) % 97 == 0)
            progress(i + 1, hrirCount);
    }

    // Place every response at its own onset, shifted as a whole so the earliest one starts
    // lead samples in, and cut to the family length with a raised-cosine tail.
    const std::size_t length = family.length;
    std::vector<std::vector<double>> cut(hrirCount * 2, std::vector<double>(length, 0.0));
    for (std::size_t i = 0; i < hrirCount; ++i)
        for (std::size_t ear = 0; ear < 2; ++ear) {
            const auto& a = mixed[i][ear];
            const long start = std::lround(a.onset) - earliest + static_cast<long>(lead);
            auto& out = cut[2 * i + ear];
            for (std::size_t n = 0; n < length; ++n) {
                // At n = start this yields j = lead, the onset position within the shape. A later
                // response has negative j at first, and those samples stay zero.
                const long j = static_cast<long>(n) - start + static_cast<long>(lead);
                if (j >= 0 && j < static_cast<long>(a.shape.size()))
                    out[n] = a.shape[static_cast<std::size_t>(j)];
            }
            for (std::size_t k = 0; k < taper && k < length; ++k) {
                // The k + 1 and taper + 1 leave out the end values 1 and 0. At 44100 Hz the taper
                // has 11 samples, falling from about 0.98 to 0.02.
                const double g = 0.5 * (1.0 + std::cos(std::numbers::pi * static_cast<double>(k + 1)
                                                       / static_cast<double>(taper + 1)));
                out[length - taper + k] *= g;
            }
        }

    // Entry 18 lies in the first column: -85 + 5 * 17 = 0.
    constexpr std::size_t front = 18; // azimuth 0, elevation 0
    double frontEnergy = 0;
    for (std::size_t ear = 0; ear < 2; ++ear)
        for (double v : cut[2 * front + ear])
            frontEnergy += v * v / 2.0;
    // Written as a negation so that a NaN energy is rejected as well.
    if (!(frontEnergy > 0))
        throw std::runtime_error("the frontal response is silent");
    // One factor for all directions and both ears keeps their level differences. The halving above
    // makes the mean energy of the two frontal ears 1.
    const double scale = 1.0 / std::sqrt(frontEnergy);

    std::vector<float> frames(hrirCount * length * 2);
    for (std::size_t i = 0; i < hrirCount; ++i)
        for (std::size_t n = 0; n < length; ++n) {
            // Responses lie one after another, length frames each, and the ears swap places
            // because cut holds the left one first.
            float* frame = frames.data() + 2 * (i * length + n);
            frame[0] = static_cast<float>(scale * cut[2 * i + 1][n]); // right ear
            frame[1] = static_cast<float>(scale * cut[2 * i + 0][n]); // left ear
        }
    if (progress)
        progress(hrirCount, hrirCount);
    return frames;
}

} // namespace hvxdata
