/*
 * Checks a crossfader that owns a channel processor and blends its output with the dry input,
 * following a bool read through a pointer. The position moves between 0 (dry) and 1 (filtered) by
 * one step per sample, and it starts at 0 even when the switch is on at construction. A
 * sign-flipping filter makes the mix readable sample by sample and counts its runs. A real
 * low-pass then shows, by comparison with a twin, that filter state stays frozen while the output
 * is dry. Signals are fed block by block, as in streaming use.
 */
#include "filters/GenericBiquadCrossfader.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace halvox::velk {
namespace {

// A "filter" whose effect is plain to see: it negates, and counts how often it ran.
class NegatingFilter : public IChannelProcessor {
public:
    explicit NegatingFilter(int& runs) : runs(runs) {}
    void process(ChannelView c) override
    {
        ++runs;
        for (float& x : c)
            x = -x;
    }
    // Refers to a counter in the test body, which must therefore be declared before the crossfader
    // that owns this filter.
    int& runs;
};

using halvox::test::noise;

constexpr std::uint64_t block = 64;
constexpr double rate = 48000;

TEST(GenericBiquadCrossfader, StepIsThatOfALinearFade)
{
    int runs = 0;
    bool on = false;
    GenericBiquadCrossfader tenMs(std::make_unique<NegatingFilter>(runs), block, &on, 10, rate);
    // 10 ms at 48000 Hz is 480 samples, so the position moves by 1/480 per sample.
    EXPECT_FLOAT_EQ(tenMs.getStep(), 1.0f / 480.0f);
    GenericBiquadCrossfader none(std::make_unique<NegatingFilter>(runs), block, &on, 0, rate);
    // A length of zero cannot be divided by, so the expected step is 1: the whole fade happens in
    // one sample.
    EXPECT_EQ(none.getStep(), 1.0f);
}

TEST(GenericBiquadCrossfader, OffFromTheStartPassesUntouchedWithoutRunningTheFilter)
{
    int runs = 0;
    bool on = false;
    GenericBiquadCrossfader x(std::make_unique<NegatingFilter>(runs), block, &on, 10, rate);
    const auto input = noise(block * 20, 1);
    auto signal = input;
    for (std::size_t b = 0; b < 20; ++b)
        x.process(ChannelView{signal.data() + b * block, block});
    EXPECT_EQ(signal, input);
    EXPECT_EQ(runs, 0);
}

TEST(GenericBiquadCrossfader, SwitchedOnFadesFromDryToFilteredOverTenMilliseconds)
{
    int runs = 0;
    bool on = true;
    GenericBiquadCrossfader x(std::make_unique<NegatingFilter>(runs), block, &on, 10, rate);
    // 12 blocks are 768 samples. The 480-sample fade ends halfway through the eighth block, which
    // leaves a fully filtered tail to check.
    std::vector<float> signal(block * 12, 1.0f);
    for (std::size_t b = 0; b < 12; ++b)
        x.process(ChannelView{signal.data() + b * block, block});
    // Ones through a negation: output = p·(−1) + (1 − p)·1 = 1 − 2p with p = (i + 1) / 480.
    for (std::size_t i = 0; i < 470; ++i)
        ASSERT_NEAR(signal[i], 1.0f - 2.0f * static_cast<float>(i + 1) / 480.0f, 1e-4f) << i;
    // Exact equality needs the position to stop at exactly 1. Samples 470 to 480 are not checked,
    // which leaves room for rounding where the fade ends.
    for (std::size_t i = 481; i < signal.size(); ++i)
        ASSERT_EQ(signal[i], -1.0f) << i;
    EXPECT_EQ(x.getPosition(), 1.0f);
}

TEST(GenericBiquadCrossfader, SwitchedOffIsBitExactDryAfterTenMillisecondsAndKeepsTheFilterState)
{
    GenericBiquadFilterFactory factory;
    std::unique_ptr<IGenericBiquadFilter> lowpass;
    factory.createLowpass(lowpass, rate, 300, 0.707f, 0.0f);
    // Taken before ownership moves into the crossfader; the pointer is valid only while x lives.
    auto* filter = lowpass.get();
    bool on = true;
    const std::uint64_t fadeMs = 10;
    GenericBiquadCrossfaderFactory crossfaders;
    std::unique_ptr<IChannelProcessor> x;
    crossfaders.create(x, std::move(lowpass), block, &on, &fadeMs, rate);

    auto signal = noise(block * 40, 2);
    for (std::size_t b = 0; b < 20; ++b)
        x->process(ChannelView{signal.data() + b * block, block});

    on = false;
    const auto input = noise(block * 40, 3);
    auto out = input;
    for (std::size_t b = 0; b < 40; ++b)
        x->process(ChannelView{out.data() + b * block, block});
    // Ends up one past the last sample that differs from the input, so 0 would mean that nothing
    // was faded.
    std::size_t firstDry = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != input[i])
            firstDry = i + 1;
    EXPECT_LE(firstDry, 481u) << "bit-exact dry from 10 ms after the switch";
    EXPECT_GT(firstDry, 400u) << "faded, not cut";

    // The filter ran only while the fade lasted: its state now matches a twin that saw the
    // same history up to the end of the fade.
    std::unique_ptr<IGenericBiquadFilter> twin;
    factory.createLowpass(twin, rate, 300, 0.707f, 0.0f);
    auto history = noise(block * 40, 2);
    twin->process(ChannelView{history.data(), block * 20});
    auto fadeInput = noise(block * 40, 3);
    // The filter runs on whole blocks, so the count is rounded up: a last faded sample at 479
    // gives (480 + 63) / 64 = 8 blocks, or 512 samples.
    const std::size_t fadeBlocks = (firstDry + block - 1) / block;
    twin->process(ChannelView{fadeInput.data(), block * fadeBlocks});
    std::vector<float> a(256, 0.0f), b(256, 0.0f);
    // With the same impulse going in, the outputs can match bit for bit only if both filters hold
    // matching state.
    a[0] = b[0] = 1.0f;
    filter->process(ChannelView{a.data(), a.size()});
    twin->process(ChannelView{b.data(), b.size()});
    EXPECT_EQ(a, b);
}

TEST(GenericBiquadCrossfader, ViewsLongerThanTheBlockAreProcessedWhole)
{
    int runsA = 0, runsB = 0;
    bool on = true;
    GenericBiquadCrossfader whole(std::make_unique<NegatingFilter>(runsA), block, &on, 10, rate);
    GenericBiquadCrossfader blocks(std::make_unique<NegatingFilter>(runsB), block, &on, 10, rate);
    auto a = noise(block * 3, 4);
    auto b = a;
    // One view of 192 samples must give the same bits as three views of 64, so the fade may not
    // restart or stall at a block edge inside the view.
    whole.process(ChannelView{a.data(), a.size()});
    for (std::size_t i = 0; i < 3; ++i)
        blocks.process(ChannelView{b.data() + i * block, block});
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace halvox::velk
