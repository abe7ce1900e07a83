#include "ambisonics/AmbisonicSpatializer.h"
#include "ambisonics/AmbisonicSpatializerFactory.h"
#include "formats/OutputFormat.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace halvox::velk {
namespace {

constexpr double rate = 48000.0;
constexpr std::uint64_t rampAt48k = 239; // 48000 * 0.005f, truncated
constexpr std::uint64_t block = 512;

using Ambix = AmbisonicSpatializer<AmbixAmbisonicsField>;
using Fuma = AmbisonicSpatializer<FumaAmbisonicsField>;

SpatializerDirection at(float azimuth, float elevation) { return {azimuth, elevation, true}; }

// Channel gains once the ramps have settled, read from a DC input of 1.
std::vector<float> settledGains(ISpatializer& s, std::uint64_t channels, SpatializerDirection d, float gain = 1.0f)
{
    s.setPosition(d, gain, 0.0f);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer out(channels, block);
    s.process(ChannelView{ones.data(), ones.size()}, out);
    std::vector<float> g(channels);
    for (std::uint64_t c = 0; c < channels; ++c)
        g[c] = out.getChannel(c)[block - 1];
    return g;
}

template <typename Spatializer>
std::vector<float> settled(std::uint64_t channels, float azimuth, float elevation, float gain = 1.0f)
{
    Spatializer s(channels, rate);
    return settledGains(s, channels, at(azimuth, elevation), gain);
}

// Real spherical harmonics with SN3D normalisation and no Condon-Shortley phase, from the
// associated Legendre recurrence: an independent reference for the encoder's closed forms.
// phi is positive to the left, theta the elevation, both in radians.
double legendre(int l, int m, double x)
{
    double pmm = 1.0;
    const double root = std::sqrt(1.0 - x * x);
    for (int k = 1; k <= m; ++k)
        pmm *= (2.0 * k - 1.0) * root;
    if (l == m)
        return pmm;
    double pm1 = x * (2.0 * m + 1.0) * pmm;
    if (l == m + 1)
        return pm1;
    double pl = 0.0;
    for (int n = m + 2; n <= l; ++n) {
        pl = ((2.0 * n - 1.0) * x * pm1 - (n + m - 1.0) * pmm) / (n - m);
        pmm = pm1;
        pm1 = pl;
    }
    return pl;
}

double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

double sn3d(int l, int m, double phi, double theta)
{
    const int am = std::abs(m);
    const double norm = std::sqrt((m == 0 ? 1.0 : 2.0) * factorial(l - am) / factorial(l + am));
    const double p = legendre(l, am, std::sin(theta));
    return norm * p * (m >= 0 ? std::cos(am * phi) : std::sin(am * phi));
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The reference for one ACN channel in the system's direction (azimuth negative to the left).
double sn3dAcn(int acn, int azimuth, int elevation)
{
    const int l = static_cast<int>(std::sqrt(static_cast<double>(acn)));
    return sn3d(l, acn - l * l - l, radians(-azimuth), radians(elevation));
}

// Whole-degree directions over the sphere (the encoder works in whole degrees).
std::vector<std::array<int, 2>> randomDirections(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> az(-180, 180), el(-90, 90);
    std::vector<std::array<int, 2>> v;
    for (int i = 0; i < count; ++i)
        v.push_back({az(rng), el(rng)});
    return v;
}

TEST(AmbixEncoding, EveryDegreeSatisfiesTheSn3dAdditionTheorem)
{
    for (const auto& [az, el] : randomDirections(300, 7)) {
        const auto g = settled<Ambix>(16, static_cast<float>(az), static_cast<float>(el));
        for (int l = 0; l <= 3; ++l) {
            double sum = 0.0;
            for (int m = -l; m <= l; ++m)
                sum += static_cast<double>(g[l * l + l + m]) * g[l * l + l + m];
            EXPECT_NEAR(sum, 1.0, 2e-5) << "degree " << l << " at " << az << "/" << el;
        }
    }
}

TEST(AmbixEncoding, AgreesWithTheRealSphericalHarmonicsInAcnOrder)
{
    for (const auto& [az, el] : randomDirections(300, 11)) {
        const auto g = settled<Ambix>(16, static_cast<float>(az), static_cast<float>(el));
        for (int l = 0; l <= 3; ++l)
            for (int m = -l; m <= l; ++m)
                EXPECT_NEAR(g[l * l + l + m], sn3d(l, m, radians(-az), radians(el)), 2e-5)
                    << "ACN " << l * l + l + m << " at " << az << "/" << el;
    }
}

// FuMa channel, the ACN channel it comes from, and the conversion factor from SN3D.
struct FumaFromSn3d {
    const char* name;
    int acn;
    double factor;
};

const FumaFromSn3d fumaConversion[16] = {
    {"W", 0, 1.0 / std::numbers::sqrt2},
    {"X", 3, 1.0},
    {"Y", 1, 1.0},
    {"Z", 2, 1.0},
    {"R", 6, 1.0},
    {"S", 7, 2.0 / std::numbers::sqrt3},
    {"T", 5, 2.0 / std::numbers::sqrt3},
    {"U", 8, 2.0 / std::numbers::sqrt3},
    {"V", 4, 2.0 / std::numbers::sqrt3},
    {"K", 12, 1.0},
    {"L", 13, std::sqrt(45.0 / 32.0)},
    {"M", 11, std::sqrt(45.0 / 32.0)},
    {"N", 14, 3.0 / std::sqrt(5.0)},
    {"O", 10, 3.0 / std::sqrt(5.0)},
    {"P", 15, std::sqrt(8.0 / 5.0)},
    {"Q", 9, std::sqrt(8.0 / 5.0)},
};

TEST(FumaEncoding, IsSn3dTimesTheFurseMalhamFactorsInWxyzOrder)
{
    for (const auto& [az, el] : randomDirections(300, 13)) {
        const auto fuma = settled<Fuma>(16, static_cast<float>(az), static_cast<float>(el));
        for (int c = 0; c < 16; ++c) {
            const auto& conv = fumaConversion[c];
            EXPECT_NEAR(fuma[c], conv.factor * sn3dAcn(conv.acn, az, el), 3e-5)
                << conv.name << " at " << az << "/" << el;
        }
    }
}

// Settled gains of both conventions in a few directions that fix channel order and sign.
struct KnownDirection {
    const char* what;
    float azimuth, elevation;
    bool fuma;
    std::vector<float> expected; // first channels, in the convention's order
};

const KnownDirection knownDirections[] = {
    {"ambiX ahead", 0, 0, false, {1, 0, 0, 1}},
    {"ambiX left", -90, 0, false, {1, 1, 0, 0}},
    {"ambiX right", 90, 0, false, {1, -1, 0, 0}},
    {"ambiX behind", 180, 0, false, {1, 0, 0, -1}},
    {"ambiX above", 0, 90, false, {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ambiX below", 0, -90, false, {1, 0, -1, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0}},
    {"FuMa ahead", 0, 0, true, {0.70710677f, 1, 0, 0}},
    {"FuMa left", -90, 0, true, {0.70710677f, 0, 1, 0}},
    {"FuMa above", 0, 90, true, {0.70710677f, 0, 0, 1, 1, 0, 0, 0, 0, 1}},
    // 45 degrees left and 30 up: the second-order sectorial and tesseral terms.
    {"ambiX 45 left 30 up", -45, 30, false,
     {1, 0.61237244f, 0.5f, 0.61237244f, 0.64951905f, 0.53033009f, -0.125f, 0.53033009f, 0.0f}},
};

TEST(AmbisonicEncoding, KnownDirectionsGiveTheirChannelsInOrder)
{
    for (const auto& k : knownDirections) {
        const auto g = k.fuma ? settled<Fuma>(16, k.azimuth, k.elevation) : settled<Ambix>(16, k.azimuth, k.elevation);
        for (std::size_t c = 0; c < k.expected.size(); ++c)
            EXPECT_NEAR(g[c], k.expected[c], 1e-6) << k.what << ", channel " << c;
    }
}

TEST(AmbisonicEncoding, AzimuthIsPositiveToTheLeftAndTruncatedToWholeDegrees)
{
    // The system's azimuth is negative to the left; the encoding angle is the reverse.
    const auto left = settled<Ambix>(4, -30, 0);
    const auto right = settled<Ambix>(4, 30, 0);
    EXPECT_NEAR(left[1], 0.5f, 1e-6);
    EXPECT_NEAR(right[1], -0.5f, 1e-6);
    EXPECT_NEAR(left[3], right[3], 1e-7);

    // 10.7 and 10.2 both encode at -10 degrees; -0.9 and 0.9 at 0.
    const auto a = settled<Ambix>(16, 10.7f, 20.9f);
    const auto b = settled<Ambix>(16, 10.2f, 20.1f);
    const auto whole = settled<Ambix>(16, 10.0f, 20.0f);
    EXPECT_EQ(a, whole);
    EXPECT_EQ(b, whole);
    EXPECT_EQ(settled<Ambix>(16, -0.9f, 0.9f), settled<Ambix>(16, 0.9f, -0.9f));

    // Angles beyond the sphere are limited to it.
    EXPECT_EQ(settled<Ambix>(16, 0.0f, 135.0f), settled<Ambix>(16, 0.0f, 90.0f));
}

TEST(AmbisonicEncoding, TheDirectionGainScalesEveryChannel)
{
    const auto unit = settled<Fuma>(16, -70, 25);
    const auto half = settled<Fuma>(16, -70, 25, 0.5f);
    for (int c = 0; c < 16; ++c)
        EXPECT_NEAR(half[c], 0.5f * unit[c], 1e-6) << c;
}

// Runs frames of DC through the spatializer and returns channel c.
std::vector<float> runChannel(ISpatializer& s, std::uint64_t channels, std::uint64_t frames, std::uint64_t c)
{
    std::vector<float> ones(frames, 1.0f);
    MultichannelBuffer out(channels, frames);
    s.process(ChannelView{ones.data(), ones.size()}, out);
    return {out.getChannel(c), out.getChannel(c) + frames};
}

TEST(AmbisonicEncoding, GainsRampLinearlyOverFiveMilliseconds)
{
    struct Case {
        double sampleRate;
        std::uint64_t ramp;
    };
    for (const auto& [sampleRate, ramp] : {Case{48000.0, rampAt48k}, Case{44100.0, 220}, Case{96000.0, 479}}) {
        Ambix s(4, sampleRate);
        // The first position ramps in from silence: W goes 0, 1/ramp, ... and lands on 1.
        s.setPosition(at(0, 0), 1.0f, 0.0f);
        auto w = runChannel(s, 4, 2 * ramp, 0);
        for (std::uint64_t i = 0; i <= ramp; ++i)
            EXPECT_NEAR(w[i], static_cast<float>(i) / ramp, 1e-5) << sampleRate << " Hz, sample " << i;
        EXPECT_EQ(w[ramp], 1.0f);
        EXPECT_LT(w[ramp - 1], 1.0f);

        // A gain change from 1 to 0.5 reaches 0.5 after the same ramp in every channel.
        s.setPosition(at(0, 0), 0.5f, 0.0f);
        auto x = runChannel(s, 4, 2 * ramp, 3);
        EXPECT_EQ(x[0], 1.0f);
        EXPECT_NEAR(x[ramp / 2], 0.75f, 0.01f);
        EXPECT_EQ(x[ramp], 0.5f);
        EXPECT_EQ(x[2 * ramp - 1], 0.5f);
    }
}

TEST(AmbisonicEncoding, TheSamePositionAgainLeavesARunningRampAlone)
{
    Ambix once(4, rate), twice(4, rate);
    once.setPosition(at(-40, 10), 1.0f, 0.0f);
    twice.setPosition(at(-40, 10), 1.0f, 0.0f);
    const auto a0 = runChannel(once, 4, 100, 1);
    const auto b0 = runChannel(twice, 4, 100, 1);
    twice.setPosition(at(-40, 10), 1.0f, 0.3f); // the LFE gain means nothing here
    EXPECT_EQ(runChannel(once, 4, 300, 1), runChannel(twice, 4, 300, 1));
    EXPECT_EQ(a0, b0);
}

TEST(AmbisonicEncoding, OutputIsAddedToAndOnlyTheFieldsChannelsAreTouched)
{
    Ambix s(9, rate);
    s.setPosition(at(-90, 0), 1.0f, 0.0f);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer out(16, block);
    for (std::uint64_t c = 0; c < 16; ++c)
        std::fill(out.getChannel(c), out.getChannel(c) + block, 2.0f);
    s.process(ChannelView{ones.data(), ones.size()}, out);
    EXPECT_FLOAT_EQ(out.getChannel(0)[block - 1], 3.0f); // W
    EXPECT_FLOAT_EQ(out.getChannel(1)[block - 1], 3.0f); // Y, the source is left
    EXPECT_FLOAT_EQ(out.getChannel(4)[block - 1], 2.0f); // V: sin 2A is 0 at 90 degrees
    for (std::uint64_t c = 9; c < 16; ++c)
        for (std::uint64_t i = 0; i < block; ++i)
            ASSERT_EQ(out.getChannel(c)[i], 2.0f) << "channel " << c << " of a second-order field";
}

TEST(AmbisonicEncoding, ReadsOnlyTheFramesTheInputHas)
{
    Fuma s(4, rate);
    s.setPosition(at(0, 0), 1.0f, 0.0f);

    // An empty view adds nothing; the ramps still move with the output's frames.
    MultichannelBuffer out(4, block);
    s.process(ChannelView{}, out);
    for (std::uint64_t c = 0; c < 4; ++c)
        for (std::uint64_t i = 0; i < block; ++i)
            ASSERT_EQ(out.getChannel(c)[i], 0.0f);

    // A view shorter than the output fills only its own frames, at the settled gain.
    std::vector<float> shortInput(100, 1.0f);
    s.process(ChannelView{shortInput.data(), shortInput.size()}, out);
    for (std::uint64_t i = 0; i < block; ++i)
        ASSERT_EQ(out.getChannel(1)[i], i < 100 ? 1.0f : 0.0f) << i;

    // A view longer than the output is read only as far as the output goes.
    std::vector<float> longInput(4 * block, 1.0f);
    MultichannelBuffer small(4, 64);
    s.process(ChannelView{longInput.data(), longInput.size()}, small);
    EXPECT_EQ(small.getChannel(1)[63], 1.0f);
}

TEST(AmbisonicSpatializerFactories, BuildTheFieldOfTheFormatsOrder)
{
    struct Case {
        std::int32_t format;
        bool fuma;
        std::uint64_t channels;
    };
    const AmbixSpatializerFactory ambix;
    const FumaSpatializerFactory fuma;
    for (const auto& c : {Case{4, false, 4}, Case{5, false, 9}, Case{6, false, 16}, Case{7, true, 4},
                          Case{8, true, 9}, Case{9, true, 16}}) {
        const OutputFormat format(c.format);
        std::unique_ptr<ISpatializer> s;
        (c.fuma ? static_cast<const ISpatializerFactory&>(fuma) : ambix).create(s, block, rate, &format);
        ASSERT_NE(s, nullptr);
        // W tells the conventions apart: 1 in SN3D, 1/sqrt(2) in FuMa.
        const auto g = settledGains(*s, 16, at(0, 0));
        EXPECT_NEAR(g[0], c.fuma ? 0.70710677f : 1.0f, 1e-6) << c.format;
        for (std::uint64_t ch = c.channels; ch < 16; ++ch)
            EXPECT_EQ(g[ch], 0.0f) << "format " << c.format << ", channel " << ch;
        // The last channel of each order is in use for some direction.
        const auto g2 = settledGains(*s, 16, at(-20, 35));
        EXPECT_NE(g2[c.channels - 1], 0.0f) << c.format;
    }
}

TEST(AmbisonicEncoding, MovingSourcesAllocateNothing)
{
    Ambix ambix(16, rate);
    Fuma fuma(16, rate);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer out(16, block);
    halvox::test::AllocationCounter counter;
    for (int b = 0; b < 50; ++b) {
        const auto d = at(static_cast<float>(b * 7 - 180), static_cast<float>(b % 19 * 10 - 90));
        ambix.setPosition(d, 0.02f * static_cast<float>(b), 0.0f);
        fuma.setPosition(d, 1.0f, 0.0f);
        ambix.process(ChannelView{ones.data(), ones.size()}, out);
        fuma.process(b % 4 == 0 ? ChannelView{} : ChannelView{ones.data(), ones.size()}, out);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace halvox::velk
