/*
 * Tests the assembled processor with impulses, noise and sine sweeps, mostly against responses
 * worked out separately by the helpers below. The builder tests come first and pin the response
 * length, partition count and fade length that later expectations rely on. A rig holds a view that
 * tests alter between blocks, and counters for renders, responses handed over and blocks
 * processed. Its state carries on from one impulse or block call to the next, so the counts add
 * up. Without performance mode two convolutions per ear are cross-faded; with it, one per ear is
 * switched when the view changes.
 */
#include "binaural/BinauralProcessor.h"
#include "binaural/BinauralProcessorBuilder.h"
#include "reflections/ReflectionPreset.h"

#include "binaural/BinauralRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace halvox::velk;
using namespace halvox::velk::stub;

namespace {
constexpr double rates[] = {24000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

// Lengths grow with the rate within two families: 128, 256, 512 from 44100 and 70, 139, 278, 556
// from 24000. The default serves 192000.
std::size_t hrirLengthAt(double fs)
{
    switch (static_cast<int>(fs)) {
    case 24000: return 70;
    case 44100: return 128;
    case 48000: return 139;
    case 88200: return 256;
    case 96000: return 278;
    case 176400: return 512;
    default: return 556;
    }
}

int upsamplingAt(double fs) { return fs > 100000.0 ? 4 : fs > 50000.0 ? 2 : 1; }

std::uint64_t lengthFor(float fs, std::uint64_t b, VirtualAcoustics::Type type, bool realtime)
{
    const ParameterSet::ReloadParameterSet snapshot(true, true, realtime, false, type,
                                                    std::make_unique<OutputFormat>(IOutputFormat::Binaural), 1,
                                                    hpc::CompensationFilters::Minimum);
    return responseLengthFor(fs, b, snapshot);
}

// What the reflection renderer of a rig puts into its response: entries after one update.
ReflectionList reflectionsOf(const BinauralRig& rig)
{
    // The last argument is the highest offset at which a whole HRIR still fits in the response:
    // 2229 - 139 = 2090 for a 139-sample HRIR.
    return expectedList(static_cast<float>(rig.setup.fs), rig.setup.room, rig.setup.realtime, rig.view,
                        static_cast<std::int32_t>(rig.responseLength - rig.hrir.length));
}

// The pair the processor should convolve with: the fake HRIR (1 left, 0.5 right at sample 0)
// for the direct sound and for every active reflection at its delay and gain.
std::vector<std::vector<float>> expectedResponse(const BinauralRig& rig, float directGain = 1.0f)
{
    // Holds only while the fake HRIR has no shape and keeps its default taps. The direct gain
    // scales the tap at sample 0 and leaves the reflections alone.
    std::vector<std::vector<float>> r(2, std::vector<float>(rig.responseLength, 0.0f));
    r[0][0] = directGain;
    r[1][0] = 0.5f * directGain;
    if (rig.setup.reflections)
        for (const Reflection& x : reflectionsOf(rig))
            if (x.active) {
                // Adding instead of assigning keeps both when two reflections share a delay. A
                // gain of 0.2 at delay 100 adds 0.2 on the left and 0.1 on the right.
                r[0][static_cast<std::size_t>(x.delay)] += x.gain;
                r[1][static_cast<std::size_t>(x.delay)] += 0.5f * x.gain;
            }
    return r;
}

// Expects silence before the impulse and again once the heard samples are over. A failed ASSERT
// leaves only this helper, so the calling test goes on.
void expectImpulseResponse(const std::vector<std::vector<float>>& out, std::uint64_t at,
                           const std::vector<std::vector<float>>& response, std::uint64_t heard, float gain)
{
    for (int e = 0; e < 2; ++e)
        for (std::size_t n = 0; n < out[e].size(); ++n) {
            // For n below at, the unsigned difference wraps to a huge number; the n < at test
            // comes first, so it is not used as an index. heard must not exceed the response's
            // size.
            const std::size_t t = n - at;
            const float want = n < at || t >= heard ? 0.0f : gain * response[e][t];
            ASSERT_NEAR(out[e][n], want, 1e-6f) << "ear " << e << " sample " << n;
        }
}

float maxStep(const std::vector<float>& x, std::size_t from)
{
    float m = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i] - x[i - 1]));
    return m;
}
} // namespace

TEST(BinauralResponseLength, FollowsTheRoomWindowAtTheRate)
{
    struct Case {
        float fs;
        std::uint64_t b;
        VirtualAcoustics::Type type;
        bool realtime;
        std::uint64_t length;
    };
    // The numbers fit a window counted at 44100 Hz, scaled to the rate, cut to a whole number and
    // raised to at least the block size. A 2048 window at 48000 Hz gives 2229, a 64 window gives
    // 69, and the 1024 of Car1 becomes 4096 for a 4096 block. Realtime gives 8916 at 48000 Hz
    // whatever the room.
    const Case cases[] = {
        {48000.0f, 512, VirtualAcoustics::SmallRoom, false, 2229},
        {44100.0f, 512, VirtualAcoustics::DirectSignal, false, 512},
        {48000.0f, 64, VirtualAcoustics::DirectSignal, false, 69},
        {96000.0f, 512, VirtualAcoustics::MediumRoom, false, 4458},
        {44100.0f, 128, VirtualAcoustics::Car1, false, 1024},
        {24000.0f, 128, VirtualAcoustics::Car2, false, 557},
        {48000.0f, 512, VirtualAcoustics::Cathedral, false, 8916},
        {48000.0f, 512, VirtualAcoustics::SmallRoom, true, 8916},
        {48000.0f, 512, VirtualAcoustics::DirectSignal, true, 8916},
        {44100.0f, 4096, VirtualAcoustics::Car1, false, 4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lengthFor(c.fs, c.b, c.type, c.realtime), c.length) << c.type << " at " << c.fs;

    // The builder's families are the presets' windows.
    for (int t = 1; t <= 47; ++t) {
        // At 44100 Hz with a block of one sample, neither the rate nor the block size alters the
        // length, so the bare window is compared.
        ReflectionPreset p;
        ReflectionPresetFactory().create(p, static_cast<VirtualAcoustics::Type>(t));
        EXPECT_EQ(lengthFor(44100.0f, 1, static_cast<VirtualAcoustics::Type>(t), false), p.length) << t;
    }
}

TEST(BinauralProcessorBuilder, PartsAreSizedForTheBlockAndTheRoom)
{
    struct Case {
        std::uint64_t b;
        std::uint64_t fade;
    };
    // The fade is as long as the block but stops growing at 64 samples.
    for (const Case c : {Case{1, 1}, Case{32, 32}, Case{64, 64}, Case{512, 64}}) {
        BinauralSetup s;
        s.fs = 96000.0;
        s.blockSize = c.b;
        s.room = VirtualAcoustics::MediumRoom;
        BinauralRig rig(s, 278, 2);
        EXPECT_EQ(*rig.parts.crossFadeLength, c.fade);
        EXPECT_EQ(rig.responseLength, 4458u);
        EXPECT_EQ(*rig.parts.reflectionLength, 4458u);
        // Four convolutions are two for each ear. With 512-sample blocks, 4458 samples need 9
        // partitions, since 8 would cover only 4096.
        ASSERT_EQ(rig.referenceConvolutions.made->size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            // Rounded up: the whole of L is convolved.
            EXPECT_EQ((*rig.referenceConvolutions.partitions)[i], (4458 + c.b - 1) / c.b);
            EXPECT_EQ((*rig.referenceConvolutions.divisors)[i], 2);
        }
    }
}

TEST(BinauralProcessorBuilder, ResponseBufferHoldsTwoHeadResponsesAtSmallBlocks)
{
    for (double fs : rates)
        for (std::uint64_t b = 1; b <= 64; b *= 2) {
            BinauralSetup s;
            s.fs = fs;
            s.blockSize = b;
            s.room = VirtualAcoustics::DirectSignal;
            s.reflections = false;
            BinauralRig rig(s, hrirLengthAt(fs), upsamplingAt(fs));
            EXPECT_GE(rig.bufferLength, rig.responseLength + b);
            // For a one-sample block at 48000 Hz the response is 69 samples, so the bound above
            // asks for only 70, while two HRIRs need 278.
            EXPECT_GE(rig.bufferLength, 2 * hrirLengthAt(fs)) << fs << " B " << b;
        }
}

TEST(BinauralProcessor, ImpulseGivesDirectSoundAndEveryReflection)
{
    for (bool performance : {false, true}) {
        SCOPED_TRACE(performance ? "performance mode" : "cross-faded");
        BinauralSetup s;
        s.performance = performance;
        BinauralRig rig(s);
        rig.view.azimuth = 30.0f;
        rig.view.elevation = -10.0f;
        rig.view.directGain = -6.0f;
        const std::uint64_t at = 64 + 5; // past the first block, which fades in from silence
        // Forty blocks of 64 are 2560 samples, enough for the impulse at 69, the 2229-sample
        // response and some silence after it.
        const auto out = rig.impulse(at, 40);
        const auto response = expectedResponse(rig, std::pow(10.0f, -6.0f / 20.0f));
        // Partitions rounded up: all 2229 samples are heard (35 x 64).
        expectImpulseResponse(out, at, response, 2229, 0.91875f);
        // The HRIR is requested with the azimuth negated: 30 in the view becomes -30, while the
        // elevation keeps its sign.
        ASSERT_EQ(rig.hrir.asked.front(), std::make_pair(-30, -10));
    }
}

TEST(BinauralProcessor, OcclusionAndRateScaleTheOutput)
{
    for (double fs : {44100.0, 48000.0}) {
        BinauralSetup s;
        s.fs = fs;
        s.room = VirtualAcoustics::DirectSignal;
        s.reflections = false;
        s.blockSize = 256;
        BinauralRig clear(s), occluded(s);
        occluded.view.occlusion = 1.0f;
        const auto a = clear.impulse(256 + 3, 3), b = occluded.impulse(256 + 3, 3);
        // 0.91875 is 44100 / 48000, so output at 44100 Hz is unscaled.
        const float rateGain = fs == 48000.0 ? 0.91875f : 1.0f;
        EXPECT_FLOAT_EQ(a[0][259], rateGain);
        // Dividing by the unoccluded run cancels the rate gain and leaves the effect of full
        // occlusion, -0.24 dB or a factor of about 0.973, the same in both ears.
        EXPECT_FLOAT_EQ(b[0][259] / a[0][259], std::pow(10.0f, -0.24f / 20.0f));
        EXPECT_FLOAT_EQ(b[1][259] / a[1][259], std::pow(10.0f, -0.24f / 20.0f));
    }
}

TEST(BinauralProcessor, RendersEveryBlockWithoutPerformanceMode)
{
    BinauralSetup s;
    BinauralRig rig(s);
    const auto& conv = *rig.referenceConvolutions.made;
    rig.impulse(0, 10);
    EXPECT_EQ(*rig.parts.directRenders, 10);
    // Both convolutions of an ear take every block, so either can take over a new pair.
    for (ReferenceConvolution* c : conv)
        EXPECT_EQ(c->processed, 10);
    // A still source renders the same pair every block: it is handed over once.
    for (int e = 0; e < 2; ++e)
        EXPECT_EQ(conv[e]->responsesSet + conv[e + 2]->responsesSet, 1) << "ear " << e;

    // A moving one renders a new pair every block, which one convolution of each ear takes.
    for (int b = 1; b <= 6; ++b) {
        // Six different gains make six new pairs, hence 7 hand-overs with the first one, and 16
        // renders with the earlier 10.
        rig.view.directGain = -1.0f * static_cast<float>(b);
        rig.impulse(0, 1);
    }
    EXPECT_EQ(*rig.parts.directRenders, 16);
    for (int e = 0; e < 2; ++e)
        EXPECT_EQ(conv[e]->responsesSet + conv[e + 2]->responsesSet, 7) << "ear " << e;
    for (ReferenceConvolution* c : conv)
        EXPECT_EQ(c->processed, 16);
}

TEST(BinauralProcessor, EveryBlockFadesFromTheLastPairToTheNewOne)
{
    // The output measured against the fade written out: in block b, sample j, the signal
    // convolved with the previous block's pair, faded out over the first N samples, and with
    // this block's pair, faded in. The pair changes in some blocks and stays in others.
    BinauralSetup s;
    BinauralRig rig(s);
    const std::uint64_t B = s.blockSize, N = 64, heard = rig.responseLength;
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> x; // the whole input so far
    std::vector<std::vector<float>> previous(2, std::vector<float>(rig.responseLength, 0.0f)); // silent at first
    // A plain sum over the input so far, kept in double to hold rounding down; k <= n stops it at
    // the first input sample.
    auto convolve = [&](const std::vector<float>& h, std::size_t n) {
        double acc = 0.0;
        for (std::size_t k = 0; k < heard && k <= n; ++k)
            acc += static_cast<double>(h[k]) * x[n - k];
        return acc;
    };
    for (int b = 0; b < 24; ++b) {
        if (b % 3 != 2) // two blocks of movement, then one still
            rig.view.directGain = -0.5f * static_cast<float>(b);
        if (b == 9)
            rig.view.distance = 6.0f; // the reflections' gains change as well
        const auto now = expectedResponse(rig, std::pow(10.0f, rig.view.directGain / 20.0f));
        std::vector<float> in(B);
        for (float& v : in)
            v = noise(rng);
        // The current block has to join the input before convolving, because n reaches into it.
        x.insert(x.end(), in.begin(), in.end());
        const auto out = rig.block(in);
        for (int e = 0; e < 2; ++e)
            for (std::uint64_t j = 0; j < B; ++j) {
                const std::size_t n = static_cast<std::size_t>(b) * B + j;
                // At j = 0 only the previous pair sounds, at j = 21 it still has two thirds of the
                // weight, and at j = 63 only the new pair is left.
                const double rising = j < N ? static_cast<double>(j) / (N - 1) : 1.0;
                const double want = 0.91875 * ((1.0 - rising) * convolve(previous[e], n) + rising * convolve(now[e], n));
                ASSERT_NEAR(out[e][j], want, 2e-5) << "block " << b << " ear " << e << " sample " << j;
            }
        // This becomes the outgoing pair of the next block. When nothing moves, both sums are
        // equal and the fade has no effect.
        previous = now;
    }
}

TEST(BinauralProcessor, RendersOnlyOnChangeInPerformanceMode)
{
    BinauralSetup s;
    s.performance = true;
    BinauralRig rig(s);
    const auto& conv = *rig.referenceConvolutions.made;
    rig.impulse(0, 5);
    EXPECT_EQ(*rig.parts.directRenders, 1);
    EXPECT_EQ(conv[0]->responsesSet, 1);
    EXPECT_EQ(conv[0]->processed, 5);
    EXPECT_EQ(conv[2]->processed, 0); // the partners idle: no cross-fade

    rig.view.reflectionLowPass = 5000.0f;
    rig.impulse(0, 3);
    EXPECT_EQ(*rig.parts.directRenders, 2);
    rig.view.topWall = 3.0f; // walls are not watched without real-time auralization
    rig.view.occlusion = 0.5f; // applied as a gain, not rendered
    rig.impulse(0, 3);
    EXPECT_EQ(*rig.parts.directRenders, 2);
    rig.view.azimuth = 12.0f;
    rig.impulse(0, 3);
    EXPECT_EQ(*rig.parts.directRenders, 3);
    // One pair per render: the first block, the low-pass change and the azimuth change.
    EXPECT_EQ(conv[1]->responsesSet, 3);
}

TEST(BinauralProcessor, ClarityRendersInPerformanceModeOnBinauralOutputOnly)
{
    for (IOutputFormat::Format format : {IOutputFormat::Binaural, IOutputFormat::Stereo}) {
        BinauralSetup s;
        s.performance = true;
        s.format = format;
        BinauralRig rig(s);
        rig.impulse(0, 2);
        // The pointer form of any_cast reaches the object inside the holder; the value form would
        // alter a copy that the rig does not see.
        boost::any_cast<ExtraParameterSet>(&rig.clarityHolder)->setClarity(60.0f);
        rig.impulse(0, 2);
        EXPECT_EQ(*rig.parts.directRenders, format == IOutputFormat::Binaural ? 2 : 1) << format;
    }
}

TEST(BinauralProcessor, RealtimeWallsRenderOnlyInRealtimeMode)
{
    for (bool realtime : {false, true}) {
        BinauralSetup s;
        s.performance = true;
        s.realtime = realtime;
        BinauralRig rig(s);
        rig.impulse(0, 2);
        rig.view.frontWall = 4.0f;
        rig.impulse(0, 2);
        // The first block accounts for one render in both modes, so a second can only come from
        // the wall.
        EXPECT_EQ(*rig.parts.directRenders, realtime ? 2 : 1);
    }
}

TEST(BinauralProcessor, RealtimeReflectionsFollowAMovingWall)
{
    for (bool performance : {false, true}) {
        SCOPED_TRACE(performance ? "performance mode" : "cross-faded");
        BinauralSetup s;
        s.realtime = true;
        s.performance = performance;
        s.blockSize = 256;
        BinauralRig rig(s);
        rig.view.distance = 2.0f;
        rig.view.setWalls(3.0f, 1.8f, 5.0f, 6.0f, 4.0f, 4.5f);
        // The impulse waits for the second block, when a cross-fade at the start of the run is
        // over. A run lasts 40 blocks, 10240 samples, and the 8916-sample response that starts at
        // 273 ends by 9189, so the second impulse meets no tail of the first.
        const std::uint64_t at = 256 + 17;
        const std::uint64_t heard = rig.responseLength;
        const std::uint64_t blocks = 40;
        expectImpulseResponse(rig.impulse(at, blocks), at, expectedResponse(rig), heard, 0.91875f);
        const std::int32_t before = reflectionsOf(rig)[2].delay;

        // The front wall moves away by a metre: its image source arrives 2 m later.
        rig.view.frontWall = 6.0f;
        const auto after = reflectionsOf(rig);
        // Two metres at 343.42 m/s are about 279.5 samples; delays are whole numbers, so a sample
        // of difference is allowed.
        EXPECT_NEAR(after[2].delay - before, 2.0 * 48000.0 / 343.42, 1.0);
        expectImpulseResponse(rig.impulse(at, blocks), at, expectedResponse(rig), heard, 0.91875f);
    }
}

TEST(BinauralProcessor, SweepAroundTheHeadIsFreeOfClicks)
{
    const double fs = 48000.0;
    const float amplitude = 0.5f, omega = 2.0f * 3.1415927f * 300.0f / static_cast<float>(fs);
    // A direction-dependent pair: each ear's tap moves one sample and changes level per grid step.
    auto shape = [](MultichannelBuffer& out, int azimuth, int) {
        // At azimuth 90 the step is 18: left gets 0.75 at sample 58 and right 0.25 at sample 22.
        // Azimuths within 180 degrees either way keep the indices between 4 and 76.
        const int step = azimuth / 5;
        const float level = 0.5f + 0.25f * std::sin(static_cast<float>(azimuth) * 3.1415927f / 180.0f);
        out.getChannel(0)[static_cast<std::size_t>(40 + step)] = level;
        out.getChannel(1)[static_cast<std::size_t>(40 - step)] = 1.0f - level;
    };
    // Builds a new rig for each run and returns the largest jump between neighbouring samples in
    // either ear. A sweep overwrites the azimuth in every block, going from -180 to 177 in steps
    // of 3.
    auto run = [&](bool performance, bool sweep, float azimuth, VirtualAcoustics::Type room) {
        BinauralSetup s;
        s.fs = fs;
        s.blockSize = 128;
        s.performance = performance;
        s.room = room;
        s.reflections = room != VirtualAcoustics::DirectSignal;
        BinauralRig rig(s);
        rig.hrir.shape = shape;
        rig.view.azimuth = azimuth;
        std::vector<std::vector<float>> ears(2);
        // Counts on across blocks, so the sine itself has no jump at a block border.
        std::uint64_t n = 0;
        for (int b = 0; b < 120; ++b) {
            if (sweep)
                rig.view.azimuth = -180.0f + 3.0f * static_cast<float>(b);
            std::vector<float> in(128);
            for (float& x : in)
                x = amplitude * std::sin(omega * static_cast<float>(n++));
            const auto out = rig.block(in);
            for (int e = 0; e < 2; ++e)
                ears[e].insert(ears[e].end(), out[e].begin(), out[e].end());
        }
        // Leaves out the first two blocks, where the sound starts from silence.
        return std::max(maxStep(ears[0], 256), maxStep(ears[1], 256));
    };
    for (VirtualAcoustics::Type room : {VirtualAcoustics::DirectSignal, VirtualAcoustics::SmallRoom}) {
        SCOPED_TRACE(room);
        // Even a still source has steps, those of the sine itself, so the largest over eight fixed
        // directions serves as the yardstick for both sweeps.
        float still = 0.0f;
        for (float az = -180.0f; az < 180.0f; az += 45.0f)
            still = std::max(still, run(false, false, az, room));
        const float faded = run(false, true, 0.0f, room);
        const float switched = run(true, true, 0.0f, room);
        EXPECT_LE(faded, 1.05f * still);
        // The measure sees a click: the unfaded switch of performance mode makes one.
        EXPECT_GT(switched, 1.3f * still);
    }
}

TEST(BinauralProcessor, SmallBlocksAtEveryRateGiveFiniteOutput)
{
    for (double fs : rates)
        for (std::uint64_t b = 1; b <= 64; b *= 2)
            for (VirtualAcoustics::Type room : {VirtualAcoustics::DirectSignal, VirtualAcoustics::Car1}) {
                for (bool performance : {false, true}) {
                    BinauralSetup s;
                    s.fs = fs;
                    s.blockSize = b;
                    s.room = room;
                    s.reflections = room != VirtualAcoustics::DirectSignal;
                    s.performance = performance;
                    s.clarityTail = true;
                    BinauralRig rig(s, hrirLengthAt(fs), upsamplingAt(fs));
                    // Runs cover at least 128 samples, so the impulse at 64 falls inside: 128
                    // blocks of 1, or 4 blocks of 64.
                    const auto out = rig.impulse(64, std::max<std::uint64_t>(4, 128 / b));
                    // Both flags are needed: NaN would pass the non-zero test, and silence would
                    // pass the finite one.
                    bool finite = true, heard = false;
                    for (const auto& ear : out)
                        for (float x : ear) {
                            finite = finite && std::isfinite(x);
                            heard = heard || x != 0.0f;
                        }
                    EXPECT_TRUE(finite) << fs << " B " << b << " room " << room;
                    EXPECT_TRUE(heard) << fs << " B " << b << " room " << room;
                }
            }
}
