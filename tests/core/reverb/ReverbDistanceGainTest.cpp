#include "reverb/ReverbDistanceGain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvox::velk {
namespace {

// The law written out in double precision: 1 up to 15 m; beyond, half of
// (15 / w)^2 - w / 20 + 1.75 with w = min(v, 40), faded linearly from 30 to 40 m, never below 0.
double law(double v)
{
    if (v <= 15.0)
        return 1.0;
    const double w = std::min(v, 40.0);
    double g = (1.0 / ((w / 15.0) * (w / 15.0)) - w / 20.0 + 1.75) * 0.5;
    if (w > 30.0)
        g *= 1.0 - (w - 30.0) / 10.0;
    return std::max(0.0, g);
}

struct Case {
    float distance;
    float scale;
    double expected;
};

class ReverbDistanceGainCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReverbDistanceGainCases, FollowsTheLaw)
{
    const Case c = GetParam();
    EXPECT_NEAR(reverbDistanceGain(c.distance, c.scale), c.expected, 2e-6)
        << c.distance << " m x " << c.scale;
    EXPECT_NEAR(reverbDistanceGain(c.distance, c.scale), law(static_cast<double>(c.distance) * c.scale), 2e-6);
}

INSTANTIATE_TEST_SUITE_P(Values, ReverbDistanceGainCases,
                         ::testing::Values(Case{0.0f, 1.0f, 1.0}, Case{10.0f, 1.0f, 1.0}, Case{15.0f, 1.0f, 1.0},
                                           Case{10.0f, 2.0f, 0.65625}, Case{20.0f, 1.0f, 0.65625},
                                           Case{25.0f, 1.0f, 0.43}, Case{30.0f, 1.0f, 0.25},
                                           Case{35.0f, 1.0f, 0.0459184}, Case{40.0f, 1.0f, 0.0},
                                           Case{100.0f, 1.0f, 0.0}, Case{20.0f, 2.0f, 0.0}));

// The law reaches 0 where its polynomial crosses zero, near 38.1 m; at 37.2 m it still plays
// at about 0.0074.
TEST(ReverbDistanceGain, FallsToSilenceNear38Metres)
{
    EXPECT_NEAR(reverbDistanceGain(37.2f, 1.0f), 0.00736, 5e-5);
    EXPECT_GT(reverbDistanceGain(38.0f, 1.0f), 0.0f);
    EXPECT_EQ(reverbDistanceGain(38.2f, 1.0f), 0.0f);
    float previous = 1.0f;
    for (float d = 0.0f; d <= 45.0f; d += 0.05f) {
        const float g = reverbDistanceGain(d, 1.0f);
        ASSERT_LE(g, previous) << d << " m";
        previous = g;
    }
}

} // namespace
} // namespace halvox::velk
