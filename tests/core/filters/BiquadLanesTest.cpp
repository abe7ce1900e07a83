/*
 * Checks that biquad filters match a plain sample-by-sample recursion, and that four of them run
 * side by side in SSE lanes give the same floats as the single filters. A filter reports its
 * steady response, coefficients plus input gain, which is what a lane is loaded with. That report
 * is available only once the gain ramp has ended, so the tests also pin down when it does.
 * Comparisons are exact, without tolerance, so a reordered operation could break them.
 */
#include "filters/BiquadLanes.h"
#include "filters/GenericBiquadFilter.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace halvox::velk {
namespace {

using halvox::test::noise;

// The plain recursion of one filter, sample by sample, with its input gain as a SmoothValue.
std::vector<float> reference(const BiquadCoefficients& c, tamb::SmoothValue<float> gain, const std::vector<float>& x)
{
    // Transposed direct form II: z1 and z2 carry what earlier samples add to later outputs. The
    // gain scales the input before the recursion, so a changing gain also passes through the
    // state. For a unit impulse at gain 1, y[0] is b0 and y[1] is b1 - a1 * b0. The gain is taken
    // by value, so the caller's ramp does not advance.
    std::vector<float> y(x.size());
    float z1 = 0.0f, z2 = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float in = x[i] * gain.getNext();
        y[i] = c.b0 * in + z1;
        z1 = c.b1 * in + z2 - c.a1 * y[i];
        z2 = c.b2 * in - c.a2 * y[i];
    }
    return y;
}

TEST(GenericBiquadFilter, InputGainRampThatEndsInsideABlockMatchesTheSampleBySampleRecursion)
{
    const GenericBiquadFilterFactory factory;
    std::unique_ptr<IGenericBiquadFilter> f;
    factory.createSmoothLowpass(f, 48000.0, 3000.0f, 0.707f, 0.0f);
    f->setInputGain(0.3f);
    const std::vector<float> x = noise(1000, 5);
    std::vector<float> y = x;
    for (std::size_t start = 0; start < y.size(); start += 100) // the ramp ends in the third block
        f->process(ChannelView{y.data() + start, 100});

    // A ramp of 5 ms at 48 kHz takes 240 samples, so the block from 200 to 299 has 40 ramped
    // samples and 60 steady ones.
    tamb::SmoothValue<float> gain(1.0f, 48000.0, 5.0f);
    gain.setTarget(0.3f);
    EXPECT_EQ(y, reference(LowpassBiquad::design(3000.0f / 48000.0f, 0.707f, 0.0f), gain, x));
}

TEST(GenericBiquadFilter, SteadyResponseWaitsForTheInputGainRampAndIsTheDesign)
{
    const GenericBiquadFilterFactory factory;
    std::unique_ptr<IGenericBiquadFilter> smooth, hard;
    factory.createSmoothHighpass(smooth, 44100.0, 120.0f, 0.707f, 0.0f);
    factory.createHighpass(hard, 44100.0, 120.0f, 0.707f, 0.0f);
    BiquadCoefficients c;
    float g = 0.0f;
    ASSERT_TRUE(smooth->getSteadyResponse(c, g));
    // With no gain set, the smooth filter is steady from the start at gain 1.
    EXPECT_EQ(g, 1.0f);
    const BiquadCoefficients designed = HighpassBiquad::design(120.0f / 44100.0f, 0.707f, 0.0f);
    EXPECT_EQ(c.b0, designed.b0);
    EXPECT_EQ(c.b1, designed.b1);
    EXPECT_EQ(c.b2, designed.b2);
    EXPECT_EQ(c.a1, designed.a1);
    EXPECT_EQ(c.a2, designed.a2);

    smooth->setInputGain(0.5f);
    hard->setInputGain(0.5f);
    EXPECT_FALSE(smooth->getSteadyResponse(c, g)) << "the gain ramps over the next 220 samples";
    // The filter without smoothing takes the new gain at once and stays steady.
    ASSERT_TRUE(hard->getSteadyResponse(c, g));
    EXPECT_EQ(g, 0.5f);
    // 219 samples leave the ramp one short of its 220; the single sample after that completes it.
    std::vector<float> x(219, 0.0f);
    smooth->process(ChannelView{x.data(), x.size()});
    EXPECT_FALSE(smooth->getSteadyResponse(c, g));
    smooth->process(ChannelView{x.data(), 1});
    ASSERT_TRUE(smooth->getSteadyResponse(c, g));
    EXPECT_EQ(g, 0.5f);

    // A change of frequency is designed on request, as the next process would design it.
    smooth->setFrequency(500.0f);
    ASSERT_TRUE(smooth->getSteadyResponse(c, g));
    EXPECT_EQ(c.a1, HighpassBiquad::design(500.0f / 44100.0f, 0.707f, 0.0f).a1);
}

TEST(BiquadLanes, EachLaneGivesTheFloatsOfItsFilter)
{
    const GenericBiquadFilterFactory factory;
    std::unique_ptr<IGenericBiquadFilter> filters[4];
    factory.createSmoothLowpass(filters[0], 48000.0, 20000.0f, 0.707f, 0.0f);
    factory.createHighpass(filters[1], 44100.0, 20.0f, 0.707f, 0.0f);
    factory.createSlopedLowShelf(filters[2], 96000.0, 300.0f, 2.0f, -9.0f);
    factory.createLowpass(filters[3], 24000.0, 700.0f, 3.0f, 0.0f);
    // This filter does not smooth its gain, so its steady response is ready at once. The lane must
    // then apply 0.25 itself.
    filters[3]->setInputGain(0.25f);

    BiquadLanes lanes;
    std::vector<float> inputs[4], expected[4];
    for (int k = 0; k < 4; ++k) {
        BiquadCoefficients c;
        float g = 0.0f;
        ASSERT_TRUE(filters[k]->getSteadyResponse(c, g)) << k;
        lanes.setLane(k, c, g);
        inputs[k] = noise(4000, 11u + static_cast<unsigned>(k));
        expected[k] = inputs[k];
        // Filters in place, so expected starts as a copy of the input and the lanes get the
        // untouched original.
        filters[k]->process(ChannelView{expected[k].data(), expected[k].size()});
    }
    // The second pass matches only if reset clears the state left by the first 4000 samples.
    for (int pass = 0; pass < 2; ++pass) {
        // A reset starts every lane from rest again.
        lanes.reset();
        for (std::size_t t = 0; t < 4000; ++t) {
            // _mm_store_ps needs a 16-byte aligned address. _mm_setr_ps puts its first argument in
            // the lowest lane, so y[k] belongs to filter k.
            alignas(16) float y[4];
            _mm_store_ps(y, lanes.step(_mm_setr_ps(inputs[0][t], inputs[1][t], inputs[2][t], inputs[3][t])));
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(y[k], expected[k][t]) << "lane " << k << " sample " << t;
        }
    }
}

TEST(BiquadLanes, UnityGainStepAndTheZeroInputStepGiveTheSameFloats)
{
    BiquadLanes plain, unity;
    const BiquadCoefficients designs[] = {LowpassBiquad::design(0.3f, 0.707f, 0.0f),
                                          HighpassBiquad::design(0.0005f, 0.707f, 0.0f),
                                          PeakBiquad::design(0.05f, 4.0f, 12.0f),
                                          LowpassBiquad::design(0.01f, 0.707f, 0.0f)};
    for (int k = 0; k < 4; ++k) {
        plain.setLane(k, designs[k], 1.0f);
        unity.setLane(k, designs[k], 1.0f);
    }
    const std::vector<float> x = noise(2000, 21);
    // An unaligned load at t hands lane k sample t + k, so the lanes see the same noise shifted by
    // one sample each.
    for (std::size_t t = 0; t + 3 < x.size(); ++t) {
        // Input for the first half, then the tails with no input.
        const __m128 in = t < 1000 ? _mm_loadu_ps(x.data() + t) : _mm_setzero_ps();
        alignas(16) float a[4], b[4];
        _mm_store_ps(a, plain.step(in));
        // Skipping the gain is valid here because all lanes were set with 1. From t = 1000 on both
        // sides decay from their stored state, so a difference in the state would show too.
        _mm_store_ps(b, t < 1000 ? unity.step<true>(in) : unity.stepWithoutInput());
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(a[k], b[k]) << "lane " << k << " sample " << t;
    }
}

TEST(BiquadLanes, SilentLanesStayZero)
{
    BiquadLanes lanes;
    // Designed before the silence call, so lane 1 shows that silence also mutes a lane already in
    // use. Lane 2 is set afterwards and must sound again, while lanes 0 and 3 are never given a
    // filter.
    lanes.setLane(1, LowpassBiquad::design(0.1f, 0.707f, 0.0f), 1.0f);
    lanes.silence();
    lanes.setLane(2, HighpassBiquad::design(0.01f, 0.707f, 0.0f), 1.0f);
    for (int t = 0; t < 100; ++t) {
        alignas(16) float y[4];
        _mm_store_ps(y, lanes.step(_mm_set1_ps(1.0f)));
        EXPECT_EQ(y[0], 0.0f);
        EXPECT_EQ(y[1], 0.0f);
        EXPECT_NE(y[2], 0.0f);
        EXPECT_EQ(y[3], 0.0f);
    }
}

} // namespace
} // namespace halvox::velk
