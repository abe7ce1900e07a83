#include "engine/Fade.h"

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

using halvox::velk::Fade;
using halvox::velk::FadeFactory;
using halvox::velk::IFade;
using halvox::velk::MultichannelBuffer;

namespace {
// The gain applied to every frame of a run of frames of ones.
std::vector<float> gainsOf(IFade& fade, std::uint64_t frames)
{
    MultichannelBuffer buffer(2, frames);
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::uint64_t i = 0; i < frames; ++i)
            buffer.getChannel(c)[i] = 1.0f;
    fade.process(buffer);
    std::vector<float> gains(buffer.getChannel(0), buffer.getChannel(0) + frames);
    for (std::uint64_t i = 0; i < frames; ++i)
        EXPECT_EQ(buffer.getChannel(1)[i], gains[i]) << "every channel gets the same gain";
    return gains;
}
} // namespace

struct FadeCase {
    std::int64_t ms;
    std::uint64_t rate;
    float start, target;
    float step;
    std::uint64_t steps; // steps of a plain ramp from start to target
};

void PrintTo(const FadeCase& c, std::ostream* os)
{
    *os << c.ms << " ms at " << c.rate << " Hz from " << c.start << " to " << c.target;
}

class FadeRamp : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeRamp, MovesByOneStepPerFrameAndStopsAtTheTarget)
{
    const auto p = GetParam();
    Fade fade(p.ms, p.rate, p.start, p.target);
    EXPECT_FLOAT_EQ(fade.getStep(), p.step);

    const auto gains = gainsOf(fade, p.steps + 100);
    const float sign = p.start <= p.target ? 1.0f : -1.0f;
    // The gain changes before it is applied: frame i carries i + 1 steps.
    std::uint64_t first = 0;
    while (first < gains.size() && gains[first] != p.target) {
        EXPECT_NEAR(gains[first], p.start + sign * p.step * static_cast<float>(first + 1), 1e-4f) << first;
        ++first;
    }
    // Frame steps - 1 of a plain ramp would carry the target; the fade gets there then or
    // one step earlier, never later, and never overshoots.
    EXPECT_LE(first, p.steps - 1);
    EXPECT_GE(first + 2, p.steps);
    for (std::uint64_t i = first; i < gains.size(); ++i)
        ASSERT_EQ(gains[i], p.target) << i;
}

INSTANTIATE_TEST_SUITE_P(Fades, FadeRamp,
                         testing::Values(
                             FadeCase{100, 48000, 0.0f, 1.0f, 1.0f / 4800.0f, 4800},
                             FadeCase{100, 48000, 1.0f, 0.0f, 1.0f / 4800.0f, 4800},
                             FadeCase{100, 44100, 0.0f, 1.0f, 1.0f / 4410.0f, 4410},
                             FadeCase{10, 1000, 0.0f, 1.0f, 0.1f, 10},
                             // Length 0: step 1, the target at the first frame.
                             FadeCase{0, 48000, 0.0f, 1.0f, 1.0f, 1},
                             FadeCase{0, 48000, 1.0f, 0.0f, 1.0f, 1},
                             FadeCase{100, 0, 0.0f, 1.0f, 1.0f, 1}));

TEST(Fade, ContinuesAcrossBuffersAsInOne)
{
    Fade whole(100, 48000, 0.0f, 1.0f);
    Fade pieces(100, 48000, 0.0f, 1.0f);
    const auto expected = gainsOf(whole, 6000);
    std::vector<float> got;
    for (std::uint64_t n : {1u, 511u, 480u, 3000u, 8u, 2000u}) {
        const auto part = gainsOf(pieces, n);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(Fade, FinishedFadeInLeavesLaterBuffersBitForBit)
{
    Fade fade(1, 1000, 0.0f, 1.0f); // step 1: done after one frame
    MultichannelBuffer first(1, 4);
    fade.process(first);

    // A signalling NaN would come back quiet from a multiplication by one.
    const float signalling = std::bit_cast<float>(0x7fa00001u);
    MultichannelBuffer buffer(1, 3);
    buffer.getChannel(0)[0] = signalling;
    buffer.getChannel(0)[1] = -0.0f;
    buffer.getChannel(0)[2] = std::numeric_limits<float>::denorm_min();
    fade.process(buffer);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(buffer.getChannel(0)[0]), 0x7fa00001u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(buffer.getChannel(0)[1]), 0x80000000u);
    EXPECT_EQ(buffer.getChannel(0)[2], std::numeric_limits<float>::denorm_min());
}

TEST(Fade, FinishedFadeToAnotherTargetKeepsApplyingIt)
{
    Fade fade(0, 48000, 1.0f, 0.5f);
    EXPECT_EQ(gainsOf(fade, 1)[0], 0.5f);
    EXPECT_EQ(gainsOf(fade, 3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST(FadeFactory, BuildsTheFadeItIsAskedFor)
{
    std::unique_ptr<IFade> fade;
    const std::int64_t ms = 100;
    FadeFactory{}.create(fade, ms, 48000, 0.0f, 1.0f);
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getStep(), 1.0f / 4800.0f);
    Fade reference(100, 48000, 0.0f, 1.0f);
    EXPECT_EQ(gainsOf(*fade, 5000), gainsOf(reference, 5000));
}
