/*
 * Checks that a mono signal comes back as a set of delayed, scaled and directed copies, judged
 * against a list computed separately for the same view. Most of the checks drive Reflections
 * through a rig with fake spatializers and fake filters, where an impulse stays a single sample
 * and can be compared exactly. The later tests call createReflections with a parameter snapshot
 * instead. In both cases the view is handed over with every process call, so a test steers the
 * sound by changing its fields between blocks.
 */
#include "reflections/Reflections.h"

#include "filters/GenericBiquadFilterFactory.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "reflections/RealtimeReflectionMechanic.h"
#include "reflections/ReflectionMechanicFactory.h"
#include "support/AllocationCounter.h"

#include "reflections/ReflectionFakes.h"
#include "reflections/SpatialViewStub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace halvox::velk;
using namespace halvox::velk::stub;

namespace {
// Multiplies every expected amplitude, so a reflection of gain 0.5 is expected to come out at
// about 0.314.
constexpr float levelFactor = 0.627965f;

// Builds a Reflections on fakes that stay reachable from the test, so the filter cutoffs and
// spatializer values it sets can be read back after a run.
struct Rig {
    Rig(double fs, std::uint64_t blockSize, VirtualAcoustics::Type type, bool realtime, std::uint64_t offset = 0)
        : fs(fs), blockSize(blockSize)
    {
        auto m = mechanicFor(static_cast<float>(fs), type, realtime);
        // Read before the move below: once the mechanic has been handed to Reflections, m is null.
        maxDelay = m->getMaxDelay();
        reflections = std::make_unique<Reflections>(blockSize, fs, format, levelFactor, std::move(m), spatializers,
                                                    filters, offset);
    }

    // Runs `input` through block by block; channel i of the result holds reflection i.
    MultichannelBuffer run(const std::vector<float>& input, const ISpatialParameterSetView& view)
    {
        // One channel per spatializer made during construction, so channel, spatializer and
        // reflection share one index.
        const std::uint64_t channels = spatializers.made.size();
        MultichannelBuffer all(channels, input.size());
        MultichannelBuffer block(channels, blockSize);
        std::vector<float> in(blockSize);
        // Runs whole blocks only: 200 samples in blocks of 64 give three blocks, and the last 8
        // samples are not processed.
        for (std::uint64_t start = 0; start + blockSize <= input.size(); start += blockSize) {
            std::copy(input.begin() + static_cast<std::ptrdiff_t>(start),
                      input.begin() + static_cast<std::ptrdiff_t>(start + blockSize), in.begin());
            // Without this, samples of the previous block could end up in the copy below if
            // process adds to its output.
            block.clear();
            reflections->process({in.data(), blockSize}, block, view);
            for (std::uint64_t c = 0; c < channels; ++c)
                std::copy(block.getChannel(c), block.getChannel(c) + blockSize, all.getChannel(c) + start);
        }
        return all;
    }

    // Declared before reflections and therefore destroyed after it: Reflections is given format,
    // spatializers and filters in its constructor, and they outlive it this way.
    double fs;
    std::uint64_t blockSize;
    std::uint64_t maxDelay = 0;
    OutputFormat format{IOutputFormat::Ambix3};
    FakeSpatializerFactory spatializers;
    PassFilterFactory filters;
    std::unique_ptr<Reflections> reflections;
};
} // namespace

TEST(Reflections, ImpulseComesBackAtEachDelayWithItsGain)
{
    SpatialViewStub view;
    view.azimuth = 30.0f;
    view.elevation = 10.0f;
    for (std::uint64_t blockSize : {64u, 512u}) {
        SCOPED_TRACE(blockSize);
        Rig rig(48000.0, blockSize, VirtualAcoustics::Cinema, false);
        ASSERT_EQ(rig.spatializers.made.size(), 10u);
        // Even if a partial last block is dropped, more than maxDelay + blockSize samples get
        // processed, so an echo at the longest delay, index maxDelay + 3, is still seen.
        std::vector<float> input(rig.maxDelay + 2 * blockSize, 0.0f);
        // Placed off the block start so that the delay has to count from the sample itself: a
        // delay of 500 must show up at index 503.
        input[3] = 1.0f;
        const MultichannelBuffer out = rig.run(input, view);

        // The delay limit is the full maxDelay because this rig has no offset; with one, the limit
        // shrinks by it, as in DelayOffsetKeepsRoomForTheHeadResponse.
        const ReflectionList expected =
            expectedList(48000.0f, VirtualAcoustics::Cinema, false, view, static_cast<std::int32_t>(rig.maxDelay));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const float* ch = out.getChannel(i);
            const auto at = static_cast<std::size_t>(3 + expected[i].delay);
            EXPECT_FLOAT_EQ(ch[at], expected[i].gain * levelFactor) << "reflection " << i;
            // Absolute values are summed so that stray samples of opposite sign can't cancel. The
            // sum must be exactly zero, which rules out both smearing and leakage from another
            // reflection.
            double elsewhere = 0.0;
            for (std::size_t n = 0; n < input.size(); ++n)
                if (n != at)
                    elsewhere += std::fabs(ch[n]);
            EXPECT_EQ(elsewhere, 0.0) << "reflection " << i;

            const FakeSpatializer& s = *rig.spatializers.made[i];
            // The azimuth changes sign on its way to the spatializer, the elevation does not: 30
            // in the list must arrive as -30.
            EXPECT_EQ(s.direction.azimuth, static_cast<float>(-expected[i].azimuth));
            EXPECT_EQ(s.direction.elevation, static_cast<float>(expected[i].elevation));
            EXPECT_TRUE(s.direction.valid);
            EXPECT_EQ(s.lfe, 0.0f); // -96 dB is silence
            EXPECT_EQ(rig.spatializers.blockSizes[i], blockSize);
        }
    }
}

TEST(Reflections, LongRunsKeepTheirHistoryAcrossTheRing)
{
    SpatialViewStub view;
    Rig rig(44100.0, 128, VirtualAcoustics::SmallRoom, false);
    // A fixed seed gives the same input on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Five times the longest delay plus a block, so a history buffer of about that length has to
    // wrap several times.
    std::vector<float> input(5 * (rig.maxDelay + 128));
    for (float& x : input)
        x = u(rng);
    const MultichannelBuffer out = rig.run(input, view);
    const ReflectionList expected =
        expectedList(44100.0f, VirtualAcoustics::SmallRoom, false, view, static_cast<std::int32_t>(rig.maxDelay));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto d = static_cast<std::size_t>(expected[i].delay);
        const float g = expected[i].gain * levelFactor;
        // 37 shares no factor with the block size 128, so the checks wander through the block:
        // positions 0, 37, 74 and 111, then 20 in the next one.
        for (std::size_t n = 0; n < input.size(); n += 37) {
            // Before the delay has passed there is no input to repeat, so silence is expected.
            const float want = n >= d ? g * input[n - d] : 0.0f;
            ASSERT_FLOAT_EQ(out.getChannel(i)[n], want) << "reflection " << i << " sample " << n;
        }
    }
}

TEST(Reflections, DelayOffsetKeepsRoomForTheHeadResponse)
{
    SpatialViewStub view;
    view.setWalls(30.0f, 30.0f, 30.0f, 30.0f, 30.0f, 30.0f); // far walls: long delays
    const std::uint64_t offset = 139;
    Rig rig(48000.0, 256, VirtualAcoustics::SmallRoom, true, offset);
    std::vector<float> input(rig.maxDelay + 4 * 256, 0.0f);
    input[0] = 1.0f;
    const MultichannelBuffer out = rig.run(input, view);
    // The offset is taken off the longest delay: were maxDelay 10000, reflections could be delayed
    // by at most 9861 samples, leaving 139 free.
    const auto limit = static_cast<std::int32_t>(rig.maxDelay - offset);
    const ReflectionList expected = expectedList(48000.0f, VirtualAcoustics::SmallRoom, true, view, limit);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // An inactive reflection would be silent, and the peak search below would say nothing
        // about its delay.
        ASSERT_TRUE(expected[i].active);
        EXPECT_LE(expected[i].delay, limit);
        const float* ch = out.getChannel(i);
        // Compares magnitudes so that a negative gain is found as well. The impulse sits at index
        // 0, so the position of the peak is the delay itself; a silent channel would yield 0 and
        // fail for any other delay.
        const auto peak = std::max_element(ch, ch + input.size(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(peak - ch, expected[i].delay) << "reflection " << i;
    }
}

TEST(Reflections, InactiveImageSourcesAreSilentButStillDriven)
{
    SpatialViewStub view;
    view.setWalls(0.0f, 1.8f, 5.0f, 5.0f, 5.0f, 5.0f); // no ceiling
    // One dB above the default of -96, which the impulse test expects as exactly 0. Here the plain
    // conversion holds: 10^(-95/20) is about 0.0000178.
    view.lfeGain = -95.0f;
    Rig rig(48000.0, 128, VirtualAcoustics::SmallRoom, true);
    std::vector<float> input(rig.maxDelay + 2 * 128, 0.0f);
    input[0] = 1.0f;
    const MultichannelBuffer out = rig.run(input, view);
    const FakeSpatializer& ceiling = *rig.spatializers.made[0];
    EXPECT_EQ(ceiling.gain, 0.0f);
    // The spatializer must still be called at gain 0; skipping it for a missing wall would break
    // this.
    EXPECT_GT(ceiling.calls, 0);
    for (std::size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ(out.getChannel(0)[n], 0.0f);
    // The floor is present, so its reflection must sound; this shows the silence above belongs to
    // the ceiling and not to the whole rig.
    EXPECT_GT(rig.spatializers.made[1]->gain, 0.0f);
    EXPECT_FLOAT_EQ(rig.spatializers.made[1]->lfe, std::pow(10.0f, -95.0f / 20.0f));
}

TEST(Reflections, EachBranchHasItsOwnFilterPairAtItsDivisor)
{
    SpatialViewStub view;
    view.reflectionLowPass = 9000.0f;
    view.reflectionHighPass = 300.0f;
    Rig rig(48000.0, 64, VirtualAcoustics::Cinema, false); // branches 0 and 1
    ASSERT_EQ(rig.filters.lowpass.size(), 2u);
    ASSERT_EQ(rig.filters.highpass.size(), 2u);
    // Both lowpasses start at 20000, before any view has been seen; the view's cutoffs arrive with
    // the first process call.
    EXPECT_EQ(rig.filters.createdLowpass, (std::vector<float>{20000.0f, 20000.0f}));
    // One silent block is enough, since the cutoffs are taken from the view and not from the
    // signal.
    rig.run(std::vector<float>(64, 0.0f), view);
    EXPECT_EQ(rig.filters.lowpass[0].back(), 9000.0f);
    // Branch 1 runs at half the cutoffs of branch 0: 9000 becomes 4500 for the lowpass, 300
    // becomes 150 for the highpass.
    EXPECT_EQ(rig.filters.lowpass[1].back(), 4500.0f);
    EXPECT_EQ(rig.filters.highpass[0].back(), 300.0f);
    EXPECT_EQ(rig.filters.highpass[1].back(), 150.0f);

    Rig single(48000.0, 64, VirtualAcoustics::SmallRoom, false); // branch 0 only
    EXPECT_EQ(single.filters.lowpass.size(), 1u);
}

TEST(Reflections, MissingInputCountsAsSilence)
{
    SpatialViewStub view;
    Rig rig(48000.0, 64, VirtualAcoustics::SmallRoom, false);
    std::vector<float> block(64, 1.0f);
    MultichannelBuffer out(6, 64);
    // Fills the history with ones first, so that there is something that has to die away.
    rig.reflections->process({block.data(), 64}, out, view);
    // The empty span stands for a block without input. 200 of them make 12800 samples, about 267
    // ms at 48 kHz, and the output of the last one is checked for exact zeros.
    for (int i = 0; i < 200; ++i) {
        out.clear();
        rig.reflections->process({}, out, view);
    }
    for (std::uint64_t c = 0; c < 6; ++c)
        for (std::uint64_t n = 0; n < 64; ++n)
            ASSERT_EQ(out.getChannel(c)[n], 0.0f);
}

TEST(Reflections, CreatedOnlyWhenTheSnapshotHasThem)
{
    FakeSpatializerFactory spatializers(true);
    struct Case {
        bool reflectionsOn;
        VirtualAcoustics::Type type;
        bool realtime;
        bool built;
    };
    // Switch and room type must both allow reflections: SmallRoom gives none while the switch is
    // off, and DirectSignal gives none whether realtime is set or not.
    for (const Case& c : {Case{false, VirtualAcoustics::SmallRoom, false, false},
                          Case{true, VirtualAcoustics::DirectSignal, false, false},
                          Case{true, VirtualAcoustics::DirectSignal, true, false},
                          Case{true, VirtualAcoustics::ReflectionsOnly, false, true},
                          Case{true, VirtualAcoustics::Cathedral, true, true}}) {
        const ParameterSet::ReloadParameterSet snapshot(true, c.reflectionsOn, c.realtime, false, c.type,
                                                        std::make_unique<OutputFormat>(IOutputFormat::Ambix1), 1,
                                                        hpc::CompensationFilters::Minimum);
        // Starts out null for every case, so a null pointer after the call means that nothing was
        // created.
        std::unique_ptr<IReflections> r;
        createReflections(r, 256, 48000.0, levelFactor, 139, snapshot, spatializers);
        EXPECT_EQ(r != nullptr, c.built) << c.type;
    }
}

TEST(Reflections, RealFiltersGiveFiniteDelayedOutput)
{
    // Through the real biquads the impulse is smeared a little but still lands at its delay.
    SpatialViewStub view;
    FakeSpatializerFactory spatializers(true);
    const ParameterSet::ReloadParameterSet snapshot(true, true, false, false, VirtualAcoustics::SmallRoom,
                                                    std::make_unique<OutputFormat>(IOutputFormat::Ambix1), 1,
                                                    hpc::CompensationFilters::Minimum);
    std::unique_ptr<IReflections> r;
    createReflections(r, 128, 48000.0, levelFactor, 0, snapshot, spatializers);
    ASSERT_TRUE(r);
    // The limit of 2^30 samples is over six hours at 48 kHz, so it doesn't shorten any delay here.
    const ReflectionList expected = expectedList(48000.0f, VirtualAcoustics::SmallRoom, false, view, 1 << 30);
    // Channel 0 is searched for its first audible sample, which has to come from the reflection
    // with the smallest delay.
    const auto first = std::min_element(expected.begin(), expected.end(),
                                        [](const Reflection& a, const Reflection& b) { return a.delay < b.delay; });
    MultichannelBuffer out(1, 128);
    std::vector<float> block(128, 0.0f);
    block[0] = 1.0f;
    std::vector<float> whole;
    for (int b = 0; b < 40; ++b) {
        out.clear();
        r->process({block.data(), 128}, out, view);
        // The impulse is sent once; the remaining 39 blocks feed silence, giving 5120 output
        // samples in total.
        block[0] = 0.0f;
        whole.insert(whole.end(), out.getChannel(0), out.getChannel(0) + 128);
    }
    for (float x : whole)
        ASSERT_TRUE(std::isfinite(x));
    // The threshold keeps tiny residues from counting as the onset. If nothing exceeds it, the
    // index is 5120, the length of the output.
    const auto onset = std::find_if(whole.begin(), whole.end(), [](float x) { return std::fabs(x) > 1e-6f; });
    EXPECT_EQ(onset - whole.begin(), first->delay);
}

TEST(Reflections, ProcessAllocatesNothing)
{
    for (bool realtime : {false, true}) {
        SpatialViewStub view;
        FakeSpatializerFactory spatializers(true);
        const ParameterSet::ReloadParameterSet snapshot(true, true, realtime, false, VirtualAcoustics::Cinema,
                                                        std::make_unique<OutputFormat>(IOutputFormat::Ambix1), 1,
                                                        hpc::CompensationFilters::Minimum);
        std::unique_ptr<IReflections> r;
        createReflections(r, 256, 48000.0, levelFactor, 139, snapshot, spatializers);
        MultichannelBuffer out(4, 256);
        std::vector<float> block(256, 0.5f);
        // Created after the set-up, so that the buffers and the reflections themselves don't
        // count.
        halvox::test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            // Azimuth and ceiling change with every block, from -180 in steps of 37 and through 2,
            // 3, 4 and 5, so the work caused by a moved source or wall is covered too.
            view.azimuth = static_cast<float>(i * 37 - 180);
            view.topWall = 2.0f + static_cast<float>(i % 4);
            view.lfeGain = -90.0f;
            r->process({block.data(), 256}, out, view);
        }
        EXPECT_EQ(counter.count(), 0u) << realtime;
    }
}
