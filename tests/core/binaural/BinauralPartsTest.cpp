/*
 * Checks three parts of the renderer on their own: the ramp that tapers a response, the fader that
 * joins an old signal to a new one, and the checker that decides whether a block needs rendering.
 * Ramp and fader tests use constant signals, so the output shows the applied weights directly. In
 * performance mode the checker compares with what it saw at its previous call, so the order and
 * number of hasChanged calls matter: the first one reports a change, and reporting a change uses
 * it up.
 */
#include "binaural/CrossFader.h"
#include "binaural/FixedRampProcessor.h"
#include "binaural/UpdateChecker.h"
#include "parameters/ParameterSet.h"

#include "reflections/SpatialViewStub.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvox::velk;
using halvox::velk::stub::SpatialViewStub;

namespace {
// With every sample at 1, a processed sample equals the gain it received.
MultichannelBuffer ones(std::uint64_t channels, std::uint64_t frames)
{
    MultichannelBuffer b(channels, frames);
    for (std::uint64_t c = 0; c < channels; ++c)
        for (std::uint64_t i = 0; i < frames; ++i)
            b.getChannel(c)[i] = 1.0f;
    return b;
}
} // namespace

TEST(FixedRampProcessor, DividingRampTapersTheSamplesBeforeThePosition)
{
    FixedRampProcessor ramp(40, 15, 1.0f, 1);
    MultichannelBuffer b = ones(2, 64);
    ramp.process(b);
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::uint64_t i = 0; i < 64; ++i) {
            // Fifteen samples end just before position 40: sample 25 is divided by 1, sample 26 by
            // 2 and sample 39 by 15. Sample 40 is already outside the ramp.
            const float expected = (i >= 25 && i < 40) ? 1.0f / static_cast<float>(i - 24) : 1.0f;
            EXPECT_FLOAT_EQ(b.getChannel(c)[i], expected) << c << " " << i;
        }
}

TEST(FixedRampProcessor, LinearRampReachesZeroAtThePosition)
{
    FixedRampProcessor ramp(139, 15, 1.0f, 0);
    MultichannelBuffer b = ones(2, 200);
    ramp.process(b);
    // The ramp covers samples 124 to 138 and falls by 1/15 at each, from 14/15 down to 0. Samples
    // 123 and 139 lie on either side of it and must stay at 1.
    EXPECT_EQ(b.getChannel(0)[123], 1.0f);
    EXPECT_FLOAT_EQ(b.getChannel(0)[124], 1.0f - 1.0f / 15.0f);
    EXPECT_FLOAT_EQ(b.getChannel(1)[137], 1.0f / 15.0f);
    EXPECT_EQ(b.getChannel(1)[138], 0.0f);
    EXPECT_EQ(b.getChannel(1)[139], 1.0f);
}

TEST(FixedRampProcessor, OtherKindsLeaveTheBufferAlone)
{
    FixedRampProcessor ramp(20, 15, 1.0f, 2);
    MultichannelBuffer b = ones(2, 32);
    ramp.process(b);
    for (std::uint64_t i = 0; i < 32; ++i)
        EXPECT_EQ(b.getChannel(0)[i], 1.0f);
}

TEST(FixedRampProcessor, ShortResponsesAreNotWrittenOutside)
{
    // Channels lie back to back: a ramp that started before channel 1 would land in channel 0.
    for (std::uint64_t position : {0u, 1u, 8u, 14u}) {
        // Position 8 leaves room for only the last eight of fifteen steps, so sample 0 is divided
        // by 8 and sample 7 by 15. Position 0 changes nothing. The subtraction below is unsigned
        // and is reached only when i is below position.
        FixedRampProcessor ramp(position, 15, 1.0f, 1);
        MultichannelBuffer b = ones(2, 16);
        ramp.process(b);
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t i = 0; i < 16; ++i) {
                // Samples keep the numbering of the full ramp that ends at the position.
                const float expected = i < position ? 1.0f / static_cast<float>(15 - (position - 1 - i)) : 1.0f;
                EXPECT_FLOAT_EQ(b.getChannel(c)[i], expected) << position << " " << c << " " << i;
            }
    }
    // A position past the end touches only the samples that exist.
    FixedRampProcessor late(20, 15, 1.0f, 0);
    MultichannelBuffer b = ones(2, 16);
    late.process(b);
    EXPECT_EQ(b.getChannel(0)[4], 1.0f);
    EXPECT_FLOAT_EQ(b.getChannel(0)[5], 1.0f - 1.0f / 15.0f);
    // The full ramp would run from 5 to 19, so sample 15, the last one here, is its eleventh step
    // and gets 4/15.
    EXPECT_FLOAT_EQ(b.getChannel(1)[15], 1.0f - 11.0f / 15.0f);
}

TEST(CrossFader, BlendsOldIntoNewOverItsLength)
{
    for (std::uint64_t n : {2u, 32u, 64u}) {
        CrossFader fader(2, n);
        // Filling this reference loads the fader's own buffer with the outgoing signal, which has
        // to happen before process runs.
        MultichannelBuffer& old = fader.getBuffer();
        ASSERT_EQ(old.getNumFrames(), n);
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t j = 0; j < n; ++j)
                old.getChannel(c)[j] = 2.0f;
        MultichannelBuffer out = ones(2, n + 8);
        fader.process(out);
        for (std::uint64_t c = 0; c < 2; ++c) {
            EXPECT_FLOAT_EQ(out.getChannel(c)[0], 2.0f);
            EXPECT_FLOAT_EQ(out.getChannel(c)[n - 1], 1.0f);
            for (std::uint64_t j = 0; j < n; ++j) {
                // The new signal's weight is j / (n - 1), so both ends are exact: with n = 2 it is
                // 0, then 1. A length of 1 would divide by zero and has its own test.
                const float w = static_cast<float>(j) / static_cast<float>(n - 1);
                EXPECT_NEAR(out.getChannel(c)[j], 2.0f * (1.0f - w) + w, 1e-6);
            }
            for (std::uint64_t j = n; j < n + 8; ++j)
                EXPECT_EQ(out.getChannel(c)[j], 1.0f);
        }
    }
}

TEST(CrossFader, SingleSampleFadeIsASwitchNotNaN)
{
    // With one sample the weight formula would be 0 / 0; the expected result is the new signal
    // alone, 1 and not the old 5.
    CrossFader fader(2, 1);
    fader.getBuffer().getChannel(0)[0] = 5.0f;
    fader.getBuffer().getChannel(1)[0] = 5.0f;
    MultichannelBuffer out = ones(2, 1);
    fader.process(out);
    EXPECT_EQ(out.getChannel(0)[0], 1.0f);
    EXPECT_EQ(out.getChannel(1)[0], 1.0f);
}

TEST(UpdateChecker, WithoutPerformanceModeEveryBlockRenders)
{
    SpatialViewStub view;
    for (bool walls : {false, true}) {
        UpdateChecker checker(view, false, walls);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(checker.hasChanged());
    }
}

TEST(UpdateChecker, InPerformanceModeOnlyDirectPathChangesRender)
{
    SpatialViewStub view;
    UpdateChecker checker(view, true, false);
    EXPECT_TRUE(checker.hasChanged()); // first block
    EXPECT_FALSE(checker.hasChanged());
    EXPECT_FALSE(checker.hasChanged());

    struct Change {
        const char* what;
        void (*apply)(SpatialViewStub&);
    };
    // The changes pile up on one view, so each entry has to move its value away from what earlier
    // entries left. Reflection gain and filters count here as well as the direct path.
    const Change changes[] = {
        {"direct gain", [](SpatialViewStub& v) { v.directGain = -3.0f; }},
        {"reflection gain", [](SpatialViewStub& v) { v.reflectionGain = -3.0f; }},
        {"reflection low-pass", [](SpatialViewStub& v) { v.reflectionLowPass = 8000.0f; }},
        {"reflection high-pass", [](SpatialViewStub& v) { v.reflectionHighPass = 200.0f; }},
        {"direct occlusion", [](SpatialViewStub& v) { v.directPathOcclusion = 0.5f; }},
        {"azimuth by a degree", [](SpatialViewStub& v) { v.azimuth += 1.0f; }},
        {"elevation by a degree", [](SpatialViewStub& v) { v.elevation += 1.0f; }},
        {"distance", [](SpatialViewStub& v) { v.distance += 0.01f; }},
        {"distance scale", [](SpatialViewStub& v) { v.distanceScale = 1.5f; }},
        {"azimuth scale", [](SpatialViewStub& v) { v.azimuth = 40.0f, v.azimuthScale = 2.0f; }},
        {"head rotation", [](SpatialViewStub& v) { v.rotation = stub::yaw(20.0f); }},
    };
    for (const Change& c : changes) {
        c.apply(view);
        EXPECT_TRUE(checker.hasChanged()) << c.what;
        // This must be false, or the next entry's true would prove nothing.
        EXPECT_FALSE(checker.hasChanged()) << c.what;
    }

    // Below a degree the rendered direction stays the same; walls and occlusion do not count.
    view.azimuth += 0.2f;
    view.topWall = 2.0f;
    view.occlusion = 1.0f;
    view.stereoWidth = 10.0f;
    EXPECT_FALSE(checker.hasChanged());
}

TEST(UpdateChecker, WallsCountOnlyInRealtimeMode)
{
    SpatialViewStub view;
    UpdateChecker plain(view, true, false);
    // Both checkers watch the same view but remember it separately, so each needs its first call
    // out of the way before a wall moves.
    UpdateChecker realtime(view, true, true);
    EXPECT_TRUE(plain.hasChanged());
    EXPECT_TRUE(realtime.hasChanged());
    EXPECT_FALSE(realtime.hasChanged());
    float SpatialViewStub::*walls[] = {&SpatialViewStub::topWall,  &SpatialViewStub::bottomWall,
                                       &SpatialViewStub::leftWall, &SpatialViewStub::rightWall,
                                       &SpatialViewStub::frontWall, &SpatialViewStub::backWall};
    for (auto wall : walls) {
        view.*wall += 0.5f;
        EXPECT_FALSE(plain.hasChanged());
        EXPECT_TRUE(realtime.hasChanged());
        EXPECT_FALSE(realtime.hasChanged());
    }
}

TEST(UpdateChecker, WatchesTheClarityAmountWhenGiven)
{
    SpatialViewStub view;
    ClarityValue clarity(0.0f);
    // The amount is set after construction and still noticed, so the checker has to read the
    // object through the pointer, and the object must outlive its use.
    UpdateChecker watching(view, true, false, &clarity);
    UpdateChecker blind(view, true, false);
    EXPECT_TRUE(watching.hasChanged());
    EXPECT_TRUE(blind.hasChanged());
    EXPECT_FALSE(watching.hasChanged());
    clarity.setClarity(40.0f);
    EXPECT_TRUE(watching.hasChanged());
    EXPECT_FALSE(watching.hasChanged());
    EXPECT_FALSE(blind.hasChanged());
}
