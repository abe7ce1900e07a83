/*
 * Renders the processor's stereo response into a zeroed buffer and checks where its taps land and
 * how loud they are. Each channel is expected to hold a single nonzero sample: the render helper
 * produces the buffer and the tap helper reduces a channel to position, level and count. The
 * expected values come from the sine of the azimuth after it is snapped to a 5 degree grid.
 * Further tests cover clamping of out-of-range angles, sharing of the table between equal lengths,
 * and buffers too small for the full response.
 */
#include "binaural/StereoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace halvox::velk {
namespace {

// The count shows whether the response really is one tap; position and level describe the last
// nonzero sample found, so they mean little unless count is 1.
struct Tap {
    std::size_t at = 0;
    float level = 0.0f;
    int count = 0;
};

// Compares with exact zero, which works because the buffer starts zeroed and the quietest expected
// tap is 0.4, far from vanishing.
Tap tapOf(const MultichannelBuffer& b, std::uint64_t channel)
{
    Tap t;
    for (std::uint64_t i = 0; i < b.getNumFrames(); ++i)
        if (b.getChannel(channel)[i] != 0.0f) {
            t.at = i;
            t.level = b.getChannel(channel)[i];
            ++t.count;
        }
    return t;
}

// Sets both angles on each call, so a processor reused across renders takes no angle from an
// earlier one. The buffer holds 2n frames per channel, more than the n/2 a tap can reach.
MultichannelBuffer render(StereoProcessor& p, std::size_t n, int azimuth, int elevation)
{
    MultichannelBuffer b(2, 2 * n);
    p.setAzimuth(azimuth);
    p.setElevation(elevation);
    p.process(b);
    return b;
}

TEST(StereoProcessor, WorkedExamplesAt139Samples)
{
    StereoProcessor p(139, 48000);
    // With 139 samples the two positions add up to 69, the whole part of 139 / 2. Straight ahead
    // channel 1 would sit at 34.75, which is cut to 34, and channel 0 takes the remaining 35.
    struct Case {
        int azimuth;
        std::size_t at0;
        float level0;
        std::size_t at1;
        float level1;
    };
    // Straight ahead; a source on the right (lookup -90); on the left (lookup +90).
    for (const Case c : {Case{0, 35, 0.895f, 34, 0.895f}, Case{-90, 69, 0.4f, 0, 1.39f}, Case{90, 0, 1.39f, 69, 0.4f}}) {
        const auto b = render(p, 139, c.azimuth, 0);
        const Tap t0 = tapOf(b, 0), t1 = tapOf(b, 1);
        EXPECT_EQ(t0.count, 1) << c.azimuth;
        EXPECT_EQ(t1.count, 1) << c.azimuth;
        EXPECT_EQ(t0.at, c.at0) << c.azimuth;
        EXPECT_EQ(t1.at, c.at1) << c.azimuth;
        EXPECT_NEAR(t0.level, c.level0, 1e-6f) << c.azimuth;
        EXPECT_NEAR(t1.level, c.level1, 1e-6f) << c.azimuth;
    }
}

TEST(StereoProcessor, EveryLookupGivesTheTwoTapsOfItsGridAngle)
{
    for (std::size_t n : {70u, 128u, 139u, 256u, 278u, 512u, 556u}) {
        StereoProcessor p(n, 44100);
        for (int azimuth = -180; azimuth <= 180; ++azimuth) {
            // The sum is not negative here, so integer division rounds down to the grid: 3 gives
            // 183 / 5 = 36, the 0 degree column, and -3 gives 177 / 5 = 35, the -5 degree column.
            const int column = (azimuth + 180) / 5;
            const float theta = 5.0f * static_cast<float>(column - 36);
            const double s = std::sin(theta * std::numbers::pi / 180.0);
            const float half = static_cast<float>(n) * 0.5f;
            const auto b = render(p, n, azimuth, 10);
            const Tap t0 = tapOf(b, 0), t1 = tapOf(b, 1);
            ASSERT_EQ(t0.count, 1) << n << " " << azimuth;
            ASSERT_EQ(t1.count, 1) << n << " " << azimuth;
            EXPECT_NEAR(t0.level, 0.495 * (1 + s) + 0.4, 1e-5) << n << " " << azimuth;
            EXPECT_NEAR(t1.level, 0.495 * (1 - s) + 0.4, 1e-5) << n << " " << azimuth;
            // Channel 1's tap moves from 0 (hard right) to n/2 (hard left); channel 0 mirrors it.
            EXPECT_NEAR(static_cast<double>(t1.at), half * (s + 1) * 0.5, 1.0 + 1e-6) << n << " " << azimuth;
            // The whole-frame positions may be off by up to one frame from the exact value, but
            // their sum must match exactly, so channel 0 has to be derived from channel 1's
            // rounded position or the reverse.
            EXPECT_EQ(t0.at + t1.at, static_cast<std::size_t>(half)) << n << " " << azimuth;
        }
    }
}

TEST(StereoProcessor, ElevationDoesNotChangeTheResponseAndLookupsClampLikeTheHrirSet)
{
    StereoProcessor p(139, 48000);
    const auto reference = render(p, 139, 30, 0);
    auto same = [&](const MultichannelBuffer& b, const MultichannelBuffer& r) {
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t i = 0; i < b.getNumFrames(); ++i)
                if (b.getChannel(c)[i] != r.getChannel(c)[i])
                    return false;
        return true;
    };
    // These elevations stop short of the poles, where the azimuth still counts.
    for (int el : {-85, -40, 5, 60, 85})
        EXPECT_TRUE(same(render(p, 139, 30, el), reference)) << el;
    // Poles take the straight-ahead response in every column.
    const auto front = render(p, 139, 0, 0);
    for (int az : {-180, -90, 45, 180})
        for (int el : {-90, 90, -200, 200})
            EXPECT_TRUE(same(render(p, 139, az, el), front)) << az << " " << el;
    // +-180 and beyond are the same column; 3 degrees reads 0, -3 reads -5.
    EXPECT_TRUE(same(render(p, 139, 200, 0), render(p, 139, 180, 0)));
    EXPECT_TRUE(same(render(p, 139, -180, 0), render(p, 139, 180, 0)));
    EXPECT_TRUE(same(render(p, 139, 3, 0), front));
    EXPECT_TRUE(same(render(p, 139, -3, 0), render(p, 139, -5, 0)));
    EXPECT_FALSE(same(render(p, 139, -5, 0), front));
}

TEST(StereoProcessor, ProcessorsOfOneLengthShareOneSmallTable)
{
    const auto a = StereoPanningTable::forLength(556);
    const auto b = StereoPanningTable::forLength(556);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(StereoPanningTable::forLength(278).get(), a.get());
    // One response per distinct sine of the 73 grid angles instead of 5329 responses.
    EXPECT_GE(a->getDistinctResponses(), 37u);
    // Sine takes 37 values on the grid from -90 to 90 and repeats them beyond. The upper bound
    // allows for mirrored angles, such as 10 and 170, whose computed sines differ in the last
    // bits.
    EXPECT_LE(a->getDistinctResponses(), 73u);
}

TEST(StereoProcessor, ShortBuffersReceiveWhatFits)
{
    StereoProcessor p(139, 48000);
    MultichannelBuffer mono(1, 20);
    // At 90 the channel 0 tap is at frame 0 and fits into 20 frames, while channel 1's tap at 69
    // has neither a channel nor a frame to go to.
    p.setAzimuth(90);
    p.process(mono);
    EXPECT_NEAR(mono.getChannel(0)[0], 1.39f, 1e-6f);
    StereoProcessor empty(0, 48000);
    MultichannelBuffer b(2, 4);
    empty.process(b);
    for (std::uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ(b.getChannel(0)[i], 0.0f);
}

} // namespace
} // namespace halvox::velk
