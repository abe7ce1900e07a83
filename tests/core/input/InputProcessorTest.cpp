/*
 * Checks the input stages one at a time, then the chain that joins them. Stage tests create a
 * stage through the component factory with a pointer to its parameter, push noise or an impulse
 * through it, and compare samples exactly or measure the response in decibels. Chain tests feed
 * the parameters through a fake view, with either the real stages or spies that log what a stage
 * would read. Stages keep filter state and the parameter pointer between calls, so the variable
 * must outlive its stage and earlier blocks can affect later ones.
 */
#include "input/AirFilterProcessor.h"
#include "input/InputProcessor.h"
#include "input/InputProcessorComponentFactory.h"
#include "input/OcclusionProcessor.h"
#include "support/FilterResponse.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace halvox::velk {
namespace {

using testing::magnitudeDbAt;
using halvox::test::noise;

// The fields are public and mutable so that a test can change them between two process calls on a
// chain that holds only a pointer to the view.
struct FakeInputView : IInputParameterSetView {
    float distance = 1.0f, scale = 1.0f, occlusion = 0.0f;
    bool bassBoost = false;
    float getDistance() const override { return distance; }
    float getDistanceScale() const override { return scale; }
    float getOcclusion() const override { return occlusion; }
    bool isBassBoostEnabled() const override { return bassBoost; }
};

// Runs an in-place stage on one channel, block by block, and returns the result.
std::vector<float> runBlocks(IInPlaceProcessor& stage, std::vector<float> signal, std::size_t block)
{
    // The last block is shorter when the signal is not a multiple of the block size, for example
    // 1000 samples in blocks of 256 end with one of 232.
    for (std::size_t off = 0; off < signal.size(); off += block) {
        float* ch = signal.data() + off;
        // The borrowed buffer points into the signal, so the stage writes its output straight
        // there. The signal was passed by value, which keeps the caller's input intact for
        // comparison.
        auto buffer = MultichannelBuffer::borrow(&ch, 1, std::min(block, signal.size() - off));
        stage.process(buffer);
    }
    return signal;
}

// Sent through a stage at rest, this yields its impulse response, from which the magnitude at any
// frequency can be measured. The position must be below n.
std::vector<float> impulse(std::size_t n, std::size_t at = 0)
{
    std::vector<float> v(n, 0.0f);
    v[at] = 1.0f;
    return v;
}

// Where the measured response crosses -3.01 dB between lo and hi, by bisection on a log scale.
double crossing(const std::vector<float>& ir, double lo, double hi, double rate, bool risingWithFrequency)
{
    // Sixty halvings narrow the interval to about the precision of a double. The result means
    // something only if lo is above zero and the response crosses the level once between lo and
    // hi.
    for (int i = 0; i < 60; ++i) {
        const double mid = std::sqrt(lo * hi);
        const bool above = magnitudeDbAt(ir, mid, rate) > -3.0103;
        // On a rising response a point above the level lies past the crossing, so the upper bound
        // moves down. On a falling one the same point lies before it, so the lower bound moves up.
        if (above == risingWithFrequency)
            hi = mid;
        else
            lo = mid;
    }
    return std::sqrt(lo * hi);
}

// 32768 samples last about 0.68 s at 48 kHz, which gives even the high-pass near 10 Hz time to
// decay before the response is measured.
constexpr std::size_t irLength = 1 << 15;

TEST(OcclusionProcessor, ZeroIsBitExactAndTheFiltersDoNotRun)
{
    InputProcessorComponentFactory factory;
    float amount = 0.0f;
    std::unique_ptr<IInPlaceProcessor> occlusion;
    // The stage reads the amount through this pointer while it processes, so the assignment
    // further down takes effect without creating a new stage.
    factory.createOcclusion(occlusion, 48000, 1, &amount);
    const auto input = noise(4096, 1);
    EXPECT_EQ(runBlocks(*occlusion, input, 512), input);

    // Had the filters run on the noise, their state would show in the next response.
    amount = 1.0f;
    const auto ir = runBlocks(*occlusion, impulse(irLength), irLength);
    std::unique_ptr<IInPlaceProcessor> fresh;
    float one = 1.0f;
    factory.createOcclusion(fresh, 48000, 1, &one);
    // Exact equality is the point here: any leftover filter state from the noise would shift at
    // least some samples.
    EXPECT_EQ(ir, runBlocks(*fresh, impulse(irLength), irLength));
}

TEST(OcclusionProcessor, CutOffFollowsTheAmount)
{
    struct Case {
        float amount;
        double hz;
    };
    // The expected values fit 20000 * 10^(-2 * amount): 0.5 gives 20000 / 10 = 2000, and 1 gives
    // 20000 / 100 = 200.
    for (const Case c : {Case{1.0f, 200.0}, Case{0.75f, 632.46}, Case{0.5f, 2000.0}, Case{0.1f, 12619.1}}) {
        EXPECT_NEAR(OcclusionProcessor::cutOffFor(c.amount), c.hz, c.hz * 1e-4) << c.amount;
        InputProcessorComponentFactory factory;
        float amount = c.amount;
        std::unique_ptr<IInPlaceProcessor> occlusion;
        factory.createOcclusion(occlusion, 48000, 1, &amount);
        const auto ir = runBlocks(*occlusion, impulse(irLength), irLength);
        // The static law is checked first, then the running filter, so a correct formula with
        // wrongly applied coefficients still fails.
        EXPECT_NEAR(magnitudeDbAt(ir, c.hz, 48000), -3.01, 0.03) << c.amount;
    }
}

TEST(AirFilterProcessor, CutOffLawsAgainstDistance)
{
    struct Case {
        float distance;
        float lowPass, highPass;
    };
    // The low-pass values fit 20000 - 900 * d up to 10, then fall by 500 per metre up to 15 and by
    // 300 per metre until they reach the floor of 3000 near 33.33. The high-pass values fit 10 +
    // 13 / 3 * d, capped at 140: a distance of 12 gives 10 + 52 = 62.
    const Case cases[] = {{0.1f, 19910, 10.4333f}, {10, 11000, 53.333f}, {12, 10000, 62},
                          {15, 8500, 75},          {20, 7000, 96.667f},  {30, 4000, 140},
                          {33.3f, 3010, 140},      {40, 3000, 140},      {1000, 3000, 140}};
    for (const Case& c : cases) {
        EXPECT_NEAR(AirFilterProcessor::lowPassFor(c.distance), c.lowPass, 0.5f) << c.distance;
        EXPECT_NEAR(AirFilterProcessor::highPassFor(c.distance), c.highPass, 0.01f) << c.distance;
    }
    // Continuous where the laws change.
    for (float d : {10.0f, 15.0f, 30.0f})
        EXPECT_NEAR(AirFilterProcessor::lowPassFor(std::nextafter(d, 0.0f)), AirFilterProcessor::lowPassFor(d), 0.01f);
    // The rising law meets its cap exactly at 30, since 10 + 13 / 3 * 30 = 140, so there is no
    // step just below it.
    EXPECT_NEAR(AirFilterProcessor::highPassFor(std::nextafter(30.0f, 0.0f)), 140.0f, 1e-3f);
}

TEST(AirFilterProcessor, MeasuredMinusThreeDbPointsFollowTheDistance)
{
    struct Case {
        double rate;
        float distance;
        double lowPass, highPass;
    };
    // In the last row the law gives 19100 for one metre, which is above half the 24000 rate. The
    // limit takes over instead: 0.458 * 24000 = 10992.
    const Case cases[] = {
        {48000, 0.1f, 19910, 10.4333}, {48000, 12, 10000, 62}, {44100, 20, 7000, 96.667},
        {96000, 40, 3000, 140},        {24000, 1, 10992, 14.333}, // limited to 0.458 fs
    };
    for (const Case& c : cases) {
        InputProcessorComponentFactory factory;
        float distance = c.distance;
        std::unique_ptr<IInPlaceProcessor> air;
        factory.createAirFilter(air, c.rate, 1, &distance);
        // One response serves both measurements. The low-pass search starts at 1000 Hz and the
        // high-pass search ends there, which keeps the two corners apart and leaves one crossing
        // in each range.
        const auto ir = runBlocks(*air, impulse(irLength), irLength);
        // Single-precision coefficients place a cut-off near 1e-4 fs a few per cent off.
        EXPECT_NEAR(crossing(ir, 1000, c.rate / 2, c.rate, false), c.lowPass, c.lowPass * 0.005)
            << c.distance << " m @ " << c.rate;
        EXPECT_NEAR(crossing(ir, 1, 1000, c.rate, true), c.highPass, c.highPass * 0.05)
            << c.distance << " m @ " << c.rate;
    }
}

TEST(AirFilterProcessor, RetunesWhenTheDistanceChanges)
{
    InputProcessorComponentFactory factory;
    float distance = 0.1f;
    std::unique_ptr<IInPlaceProcessor> air;
    factory.createAirFilter(air, 48000, 1, &distance);
    // Processing a silent block first makes the stage tune itself to 0.1 m while its filter state
    // stays at zero. The later response then shows whether it follows a change, not just its first
    // value.
    runBlocks(*air, std::vector<float>(512, 0.0f), 512);
    distance = 40.0f;
    const auto ir = runBlocks(*air, impulse(irLength), 512);
    EXPECT_NEAR(crossing(ir, 1000, 24000, 48000, false), 3000, 15);
}

struct BassBoostCase {
    bool binaural;
    bool switchOn;
    double expectedDcDb; // 0 means the stage leaves the signal bit-exact
};

// The switch works differently per output. With binaural output, off means a bass cut of 4.67 dB
// and on means no change; otherwise, on means a boost of 3.7 dB and off means no change.
TEST(BassBoostProcessor, ShelfSignDependsOnTheOutputAndTheSwitch)
{
    const BassBoostCase cases[] = {
        {true, false, -4.67}, {true, true, 0.0}, {false, true, 3.7}, {false, false, 0.0}};
    for (const BassBoostCase& c : cases) {
        InputProcessorComponentFactory factory;
        bool on = c.switchOn;
        std::unique_ptr<IInPlaceProcessor> bass;
        factory.createBassBoost(bass, 256, 48000, 1, &on, c.binaural);
        // Let the 10 ms fade run out on silence.
        runBlocks(*bass, std::vector<float>(1024, 0.0f), 256);
        // Comparing with exact zero works because the value is a literal from the table, not a
        // computed result.
        if (c.expectedDcDb == 0.0) {
            const auto input = noise(4096, 5);
            EXPECT_EQ(runBlocks(*bass, input, 256), input) << c.binaural << c.switchOn;
            continue;
        }
        // Processed in blocks of 256, matching the size given at creation, rather than in one long
        // block as in the filter tests without a size.
        const auto ir = runBlocks(*bass, impulse(irLength), 256);
        EXPECT_NEAR(magnitudeDbAt(ir, 0.0, 48000), c.expectedDcDb, 0.01) << c.binaural << c.switchOn;
        // 400 Hz sits about midway up the shelf, so roughly half the gain in decibels is expected:
        // -4.67 gives about -2.3, within a wide tolerance of 1 dB.
        EXPECT_NEAR(magnitudeDbAt(ir, 400.0, 48000), c.expectedDcDb / 2.0, 1.0) << c.binaural << c.switchOn;
        EXPECT_NEAR(magnitudeDbAt(ir, 15000.0, 48000), 0.0, 0.02) << c.binaural << c.switchOn;
    }
}

TEST(BassBoostProcessor, SwitchingFadesWithinTenMilliseconds)
{
    // Binaural: switching on removes the cut; 10 ms later the signal is dry bit for bit.
    InputProcessorComponentFactory factory;
    bool on = false;
    std::unique_ptr<IInPlaceProcessor> bass;
    factory.createBassBoost(bass, 64, 48000, 1, &on, true);
    // Noise with the switch off gets the cut running with filled filter state, so the fade starts
    // from a live signal.
    runBlocks(*bass, noise(2048, 6), 64);
    on = true;
    const auto input = noise(2048, 7);
    const auto out = runBlocks(*bass, input, 64);
    // The first sample must still differ, which shows that the cut fades out instead of vanishing
    // at once.
    EXPECT_NE(out[0], input[0]);
    // 10 ms at 48 kHz is 480 samples, so equality is required from index 481 on. With blocks of 64
    // the fade ends in the middle of the eighth block, since 480 / 64 = 7.5.
    for (std::size_t i = 481; i < input.size(); ++i)
        ASSERT_EQ(out[i], input[i]) << i;
}

TEST(InputProcessor, ReadsTheViewOncePerBlockAndRunsTheStagesInOrder)
{
    struct Log {
        std::vector<std::string> entries;
    } log;
    // Logs its name and the parameter value at the moment it is processed, so the log shows both
    // the stage order and what the chain had published by then.
    struct Spy : IInPlaceProcessor {
        Spy(Log& l, std::string n, std::function<std::string()> r) : log(l), name(std::move(n)), read(std::move(r)) {}
        void process(MultichannelBuffer&) override { log.entries.push_back(name + "=" + read()); }
        Log& log;
        std::string name;
        std::function<std::string()> read;
    };
    // The lambdas capture the pointers and not the values. Reading at creation time would miss the
    // updates that the chain makes before each block.
    struct SpyFactory : IInputProcessorComponentFactory {
        explicit SpyFactory(Log& l) : log(l) {}
        void createBassBoost(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t, double, std::uint64_t,
                             const bool* on, bool binaural) const override
        {
            out = std::make_unique<Spy>(log, binaural ? "bass(binaural)" : "bass",
                                        [on] { return std::string(*on ? "on" : "off"); });
        }
        void createOcclusion(std::unique_ptr<IInPlaceProcessor>& out, double, std::uint64_t,
                             const float* a) const override
        {
            out = std::make_unique<Spy>(log, "occlusion", [a] { return std::to_string(*a); });
        }
        void createAirFilter(std::unique_ptr<IInPlaceProcessor>& out, double, std::uint64_t,
                             const float* d) const override
        {
            out = std::make_unique<Spy>(log, "air", [d] { return std::to_string(*d); });
        }
        Log& log;
    } factory(log);

    FakeInputView view;
    InputProcessor chain(512, 48000, 2, &view, true, factory);
    MultichannelBuffer buffer(2, 512);
    view.bassBoost = true;
    view.occlusion = 0.25f;
    // The air stage should see distance times scale, so this block expects 6 * 2 = 12.
    view.distance = 6.0f;
    view.scale = 2.0f;
    chain.process(buffer);
    // 0 * 2 is 0, which is raised to the minimum of 0.1.
    view.distance = 0.0f;
    chain.process(buffer);
    view.distance = 20.0f;
    // A zero scale cancels the distance of 20, and the product is raised to 0.1 as well.
    view.scale = 0.0f;
    chain.process(buffer);
    const std::vector<std::string> expected = {
        "bass(binaural)=on", "occlusion=" + std::to_string(0.25f), "air=" + std::to_string(12.0f),
        "bass(binaural)=on", "occlusion=" + std::to_string(0.25f), "air=" + std::to_string(0.1f),
        "bass(binaural)=on", "occlusion=" + std::to_string(0.25f), "air=" + std::to_string(0.1f)};
    // Comparing the whole log also fails on a stage that runs twice, is skipped or runs once per
    // channel.
    EXPECT_EQ(log.entries, expected);
}

TEST(InputProcessor, DistanceZeroAndScaleZeroBothActAsTenCentimetres)
{
    InputProcessorComponentFactory factory;
    // Each call builds a new view and chain and uses the same noise seed, so two results can
    // differ only through distance and scale.
    auto render = [&](float distance, float scale) {
        FakeInputView view;
        view.distance = distance;
        view.scale = scale;
        view.occlusion = 0.3f;
        InputProcessor chain(256, 48000, 1, &view, false, factory);
        return runBlocks(chain, noise(2048, 8), 256);
    };
    const auto reference = render(0.1f, 1.0f);
    EXPECT_EQ(render(0.0f, 1.0f), reference);
    EXPECT_EQ(render(25.0f, 0.0f), reference);
    // Guards against a chain that ignores distance, for which the equalities above would hold
    // trivially.
    EXPECT_NE(render(5.0f, 1.0f), reference);
}

TEST(InputProcessor, ABufferWithFewerChannelsLeavesTheSurplusStagesIdle)
{
    InputProcessorComponentFactory factory;
    FakeInputView view;
    view.occlusion = 0.6f;
    view.bassBoost = true;
    InputProcessor two(256, 44100, 2, &view, false, factory);
    InputProcessor one(256, 44100, 1, &view, false, factory);
    const auto input = noise(1024, 9);
    // The test signal has one channel, so the chain built for two must give the same samples as
    // the chain built for one.
    EXPECT_EQ(runBlocks(two, input, 256), runBlocks(one, input, 256));
    MultichannelBuffer empty;
    // A buffer without channels must be accepted; the test only needs the call to return.
    two.process(empty);
}

} // namespace
} // namespace halvox::velk
