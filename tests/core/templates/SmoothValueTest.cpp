/*
 * Checks how tamb::SmoothValue moves to a new target, sample by sample, and that tamb::HardValue
 * changes at once. Each test sets a target and pulls values with getNext(), which also advances
 * the ramp.
 */
#include "templates/HardValue.h"
#include "templates/SmoothValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SmoothValue, FiveMillisecondRampLengthsTruncate)
{
    struct Case {
        double rate;
        std::uint64_t samples;
    };
    // At 48000 Hz the exact product is 240 samples but 239 is expected, so a rounded length would
    // fail here.
    for (const Case c : {Case{48000, 239}, Case{44100, 220}, Case{96000, 479}, Case{24000, 119},
                         Case{192000, 959}}) {
        EXPECT_EQ(tamb::rampLengthFor(c.rate, 5.0f), c.samples) << c.rate;
        EXPECT_EQ(tamb::SmoothValue<float>(1.0f, c.rate, 5.0f).getRampLength(), c.samples) << c.rate;
    }
}

TEST(SmoothValue, OneToZeroRampIsLinearAndLandsOnZeroAtSample239)
{
    tamb::SmoothValue<float> v(1.0f, 48000.0, 5.0f);
    v.setTarget(0.0f);
    std::vector<float> out(400);
    for (auto& x : out)
        x = v.getNext();

    EXPECT_EQ(out[0], 1.0f) << "the first sample after setTarget keeps the old value";
    EXPECT_GT(out[238], 0.0f);
    EXPECT_EQ(out[239], 0.0f);
    for (std::size_t i = 239; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    // 239 equal steps lead from 1 to 0; the last one, into sample 239, is covered by the exact
    // check above.
    for (std::size_t i = 1; i < 239; ++i)
        ASSERT_NEAR(out[i - 1] - out[i], 1.0f / 239.0f, 1e-6f) << i;
}

TEST(SmoothValue, SameTargetAsCurrentDoesNotRamp)
{
    tamb::SmoothValue<float> v(0.5f, 100);
    v.setTarget(0.5f);
    EXPECT_FALSE(v.isRamping());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v.getNext(), 0.5f);
}

TEST(SmoothValue, SettingTheSameTargetMidRampRestartsTheFullLength)
{
    // Callers that set the target every block rely on this: each call starts a ramp of the
    // full length from where the value stands.
    tamb::SmoothValue<float> once(0.0f, 239), everyBlock(0.0f, 239);
    once.setTarget(1.0f);
    everyBlock.setTarget(1.0f);
    float a = 0, b = 0;
    for (int i = 0; i < 240; ++i) {
        // Restarts at samples 64, 128 and 192. Each block covers only about 64/239 of the distance
        // left, so the value ends just under 0.7.
        if (i > 0 && i % 64 == 0)
            everyBlock.setTarget(1.0f);
        a = once.getNext();
        b = everyBlock.getNext();
    }
    EXPECT_EQ(a, 1.0f);
    EXPECT_LT(b, 0.9f);
    EXPECT_TRUE(everyBlock.isRamping());
}

TEST(SmoothValue, ZeroLengthJumps)
{
    // With no ramp the first sample is already the target, unlike above.
    tamb::SmoothValue<float> v(1.0f, 0);
    v.setTarget(0.25f);
    EXPECT_EQ(v.getNext(), 0.25f);
}

TEST(HardValue, TakesEffectAtOnce)
{
    tamb::HardValue<float> v(1.0f);
    v.set(0.125f);
    EXPECT_EQ(v.get(), 0.125f);
}

} // namespace
