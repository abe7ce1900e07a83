/*
 * Checks the engine's delay, its choices at construction and its cleanup, with fake processors
 * standing in for real ones. `Rig` holds the parameters, the fake factories and their logs, and
 * builds an engine from them; parameters are set first, because the processors are chosen during
 * construction. Construction tests then read the logs, while signal tests send noise through
 * `runEngine`, which cuts it into host blocks and joins the output again. For host blocks of up to
 * b frames the output must come exactly b frames late, so frame k is compared with input frame k -
 * b.
 */
#include "engine/Engine.h"

#include "engine/EngineFakes.h"
#include "engine/Fade.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace halvox;
using namespace halvox::velk;
using namespace halvox::test;

namespace {

using Signal = std::vector<std::vector<float>>; // [channel][frame]

// Each channel draws from its own seed, so the channels are independent of each other.
Signal noise(std::uint64_t channels, std::uint64_t frames, unsigned seed)
{
    // Channel c uses seed + c, so `noise(2, n, 9)` draws from seeds 9 and 10, and a rerun gives
    // the same signal.
    Signal s;
    for (std::uint64_t c = 0; c < channels; ++c)
        s.push_back(halvox::test::noise(frames, seed + static_cast<unsigned>(c)));
    return s;
}

// Host blocks cut from a signal and processed in place, as the plug-in hands them over.
template <typename Process>
Signal runInPlace(const Signal& input, std::uint64_t outputChannels, const std::vector<std::uint64_t>& blocks,
                  Process&& process)
{
    // Channel 0 sets the length, so the input needs at least one channel and the others must be no
    // shorter.
    const auto total = input[0].size();
    // The host buffer has room for the wider side: a mono input with two outputs gets two
    // channels, the second not filled from the input.
    const auto channels = std::max<std::uint64_t>(input.size(), outputChannels);
    Signal output(outputChannels, std::vector<float>(total));
    std::uint64_t start = 0;
    // The block sizes repeat until the signal is used up, and the last block is cut to what
    // remains: 1024 frames in blocks of 100 make ten full blocks and one of 24. A size of 0 is
    // allowed, but a list of nothing but zeros would never end.
    for (std::size_t n = 0; start < total; ++n) {
        const auto frames = std::min(blocks[n % blocks.size()], total - start);
        MultichannelBuffer host(channels, frames);
        for (std::uint64_t c = 0; c < input.size(); ++c)
            std::copy_n(input[c].begin() + static_cast<std::ptrdiff_t>(start), frames, host.getChannel(c));
        // Both views borrow the same channel memory, so writing output channel 0 overwrites input
        // channel 0. Processing has to take what it needs from the input before it writes.
        const auto in = MultichannelBuffer::borrow(host.getChannels(), input.size(), frames);
        auto out = MultichannelBuffer::borrow(host.getChannels(), outputChannels, frames);
        process(in, out);
        // The result is copied out here because the host buffer is gone at the end of this pass.
        for (std::uint64_t c = 0; c < outputChannels; ++c)
            std::copy_n(host.getChannel(c), frames, output[c].begin() + static_cast<std::ptrdiff_t>(start));
        start += frames;
    }
    return output;
}

// The engine on host blocks cut from a signal, into a stereo output.
Signal runEngine(IEngine& engine, const Signal& input, const std::vector<std::uint64_t>& blocks)
{
    return runInPlace(input, 2, blocks,
                      [&](const MultichannelBuffer& in, MultichannelBuffer& o) { engine.process(in, o); });
}

// The input with a 100 ms fade-in applied in one go.
std::vector<float> fadedIn(const std::vector<float>& x, std::uint64_t rate)
{
    MultichannelBuffer b(1, x.size());
    std::copy(x.begin(), x.end(), b.getChannel(0));
    // One call over the whole signal serves as reference for a fade that the engine applies piece
    // by piece.
    Fade(100, rate, 0.0f, 1.0f).process(b);
    return {b.getChannel(0), b.getChannel(0) + x.size()};
}

// Start and target are both 1, so the gain stays at 1 and tests can compare samples for exact
// equality with the raw input.
std::unique_ptr<IFade> unityFade() { return std::make_unique<Fade>(0, 48000, 1.0f, 1.0f); }

// Everything an engine is built from. The logs are declared before the factories that take their
// addresses, and tests declare the rig before the engine, so the lifetime counter still exists
// when the engine's processors are destroyed.
struct Rig {
    ParameterSet parameters;
    boost::any clarity = 0;
    FakeHrir hrir;
    FactoryCalls calls;
    ReverbFilterCalls reverbCalls;
    Lifetimes lifetimes;
    FakeProcessorFactory processors{&calls, &lifetimes};
    FakeReverbFilterFactory reverbFilters{&reverbCalls, &lifetimes};
    std::string folder = "/data/folder";

    // Reverb starts switched off, so tests that want it must enable it and choose a room before
    // calling `engine`.
    Rig() { parameters.setReverbEnabled(false, false); }

    void format(IOutputFormat::Format f) { parameters.setOutputFormat(OutputFormat(f), false); }

    // The fade is moved into the engine; without one, the unity fade keeps the signal unchanged.
    std::unique_ptr<Engine> engine(int b, double rate, std::uint64_t inputs,
                                   std::unique_ptr<IFade> fade = unityFade())
    {
        return std::make_unique<Engine>(b, rate, inputs, parameters, clarity, processors, reverbFilters, hrir, folder,
                                        std::move(fade));
    }
};

} // namespace

// The parameter is the list of host block sizes that `runInPlace` cycles through.
class EngineLatency : public testing::TestWithParam<std::vector<std::uint64_t>> {};

TEST_P(EngineLatency, OutputIsTheFadedInputExactlyBFramesLate)
{
    constexpr int b = 512;
    Rig rig;
    auto engine = rig.engine(b, 48000.0, 1, std::make_unique<Fade>(100, 48000, 0.0f, 1.0f));
    // 6144 frames outlast the 4800 frames of the fade, so the comparison covers the ramp and also
    // 832 delayed frames at full gain.
    const auto input = noise(1, 12 * b, 7);
    const auto out = runEngine(*engine, input, GetParam());

    // The fade counts from the first input frame, not from the first output frame: frame 512 of
    // the output must carry the first fade step, not the 513th.
    const auto expected = fadedIn(input[0], 48000);
    for (std::uint64_t k = 0; k < out[0].size(); ++k) {
        ASSERT_EQ(out[0][k], k < b ? 0.0f : expected[k - b]) << "frame " << k;
        ASSERT_EQ(out[1][k], 0.0f) << "frame " << k;
    }
}

// The sizes run from single frames to b - 1 and include mixed lists, one with an empty block, so
// block borders fall at many positions relative to b.
INSTANTIATE_TEST_SUITE_P(HostBlocksBelowB, EngineLatency,
                         testing::Values(std::vector<std::uint64_t>{1}, std::vector<std::uint64_t>{100},
                                         std::vector<std::uint64_t>{480}, std::vector<std::uint64_t>{511},
                                         std::vector<std::uint64_t>{1, 100, 511},
                                         std::vector<std::uint64_t>{300, 7, 511, 0, 256, 1, 499, 64}));

TEST(Engine, FramesAreNeitherLostNorRepeatedAcrossRandomHostBlocks)
{
    constexpr int b = 256;
    Rig rig;
    auto engine = rig.engine(b, 44100.0, 1);
    std::mt19937 random(3);
    // Both ends are included, so empty blocks and blocks of 255 frames can occur. The seed is
    // fixed, but the standard library decides how the distribution maps the random numbers, so
    // sizes may differ between platforms.
    std::uniform_int_distribution<std::uint64_t> size(0, b - 1);
    std::vector<std::uint64_t> blocks(400);
    for (auto& n : blocks)
        n = size(random);
    const auto input = noise(1, 40 * b, 11);
    const auto out = runEngine(*engine, input, blocks);
    for (std::uint64_t k = 0; k < out[0].size(); ++k)
        ASSERT_EQ(out[0][k], k < b ? 0.0f : input[0][k - b]) << "frame " << k;
}

TEST(Engine, CallWithNoFramesChangesNothing)
{
    Rig rig;
    auto engine = rig.engine(4, 48000.0, 1);
    MultichannelBuffer empty(1, 0);
    MultichannelBuffer emptyOut(2, 0);
    const auto input = noise(1, 12, 5);
    // An empty call comes before each block of 3. With b = 4 the frames sent by then are 0, 3, 6
    // and 9, which is 0, 3, 2 and 1 modulo 4, so the empty call meets each possible fill of an
    // engine block once.
    const auto with = runInPlace(input, 2, {3},
                                 [&](const MultichannelBuffer& in, MultichannelBuffer& o) {
                                     engine->process(empty, emptyOut);
                                     engine->process(in, o);
                                 });
    for (std::uint64_t k = 0; k < 12; ++k)
        EXPECT_EQ(with[0][k], k < 4 ? 0.0f : input[0][k - 4]);
}

TEST(Engine, BuildsSpatialPathThenInputStageThenReverb)
{
    Rig rig;
    rig.parameters.setReverbEnabled(true, false);
    rig.parameters.setRoomType(VirtualAcoustics::ConcertHall1, false);
    auto engine = rig.engine(512, 48000.0, 1);
    EXPECT_EQ(rig.calls.list(), (std::vector<std::string>{"binaural", "input", "binauralReverb"}));
    EXPECT_EQ(rig.calls.blockSizes, (std::vector<std::uint64_t>{512, 512, 512}));
    EXPECT_EQ(rig.calls.sampleRates, (std::vector<double>{48000.0, 48000.0, 48000.0}));
    // The engine hands over what the direct path needs, and keeps none of it itself.
    ASSERT_EQ(rig.calls.views.size(), 1u);
    // The cast yields the address of the base part, which may differ from that of the whole
    // object. A mono source must be handed the parameter set itself as its view, not a turned one.
    EXPECT_EQ(rig.calls.views[0], static_cast<const ISpatialParameterSetView*>(&rig.parameters));
    EXPECT_EQ(rig.calls.clarityHolders[0], &rig.clarity);
    EXPECT_EQ(rig.calls.hrirs[0], &rig.hrir);
    EXPECT_EQ(rig.calls.inputChannelCounts, (std::vector<std::uint64_t>{1}));
    EXPECT_FLOAT_EQ(rig.calls.distanceLawAt20m, 0.65625f);
}

// `direct` and `reverb` are the names expected in the call log, and `hrirLength` is the length
// expected for each direct path.
struct FormatCase {
    IOutputFormat::Format format;
    std::string direct;
    std::size_t hrirLength;
    std::string reverb;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. It gives failing cases a readable parameter.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << "format " << c.format; }

class EngineFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(EngineFormats, ChoosesTheDirectPathAndReverbOfTheOutputFormat)
{
    const auto p = GetParam();
    Rig rig;
    rig.format(p.format);
    rig.parameters.setReverbEnabled(true, false);
    rig.parameters.setRoomType(VirtualAcoustics::Church, false);
    // The fraction shows how the rate becomes a whole number: 96000.75 must reach the reverb
    // filter as 96000, so it is cut off, where rounding would give 96001.
    auto engine = rig.engine(256, 96000.75, 2);

    const OutputFormat format(p.format);
    EXPECT_EQ(engine->getNumOutputChannels(), format.numChannels());
    // A stereo source gets a direct path per channel, each from a snapshot of its own.
    EXPECT_EQ(rig.calls.list(), (std::vector<std::string>{p.direct, p.direct, "input", p.reverb}));
    EXPECT_EQ(rig.calls.snapshotFormats, (std::vector<IOutputFormat::Format>{p.format, p.format}));
    EXPECT_EQ(rig.calls.hrirLengths, (std::vector<std::size_t>{p.hrirLength, p.hrirLength}));
    EXPECT_EQ(rig.calls.binauralFlags, (std::vector<bool>{format.isBinaural()}));

    // The reverb filter gets the whole-number rate, B, a response to load, the folder, the room.
    EXPECT_EQ(rig.reverbCalls.created, 1);
    EXPECT_EQ(rig.reverbCalls.sampleRate, 96000.0);
    EXPECT_EQ(rig.reverbCalls.blockSize, 256u);
    EXPECT_EQ(rig.reverbCalls.dataFolder, rig.folder);
    EXPECT_EQ(rig.reverbCalls.roomType, VirtualAcoustics::Church);
    EXPECT_TRUE(rig.reverbCalls.hadImpulseResponse);
}

// Stereo expects the same processors as Binaural; the other formats each name their own kind and a
// nonzero response length.
INSTANTIATE_TEST_SUITE_P(
    Formats, EngineFormats,
    testing::Values(FormatCase{IOutputFormat::Binaural, "binaural", 0, "binauralReverb"},
                    FormatCase{IOutputFormat::Stereo, "binaural", 0, "binauralReverb"},
                    FormatCase{IOutputFormat::Ambix1, "ambix", 139, "ambixReverb"},
                    FormatCase{IOutputFormat::Ambix3, "ambix", 139, "ambixReverb"},
                    FormatCase{IOutputFormat::Fuma2, "fuma", 139, "fumaReverb"},
                    FormatCase{static_cast<IOutputFormat::Format>(21), "speaker", 0, "speakerReverb"}));

struct ReverbCase {
    bool on;
    VirtualAcoustics::Type room;
    bool built;
};

void PrintTo(const ReverbCase& c, std::ostream* os) { *os << "reverb " << (c.on ? "on" : "off") << ", room " << c.room; }

class EngineReverbSwitch : public testing::TestWithParam<ReverbCase> {};

TEST_P(EngineReverbSwitch, BuildsAReverbOnlyWhenOnAndTheRoomHasOne)
{
    const auto p = GetParam();
    Rig rig;
    rig.parameters.setReverbEnabled(p.on, false);
    rig.parameters.setRoomType(p.room, false);
    auto engine = rig.engine(64, 48000.0, 1);
    EXPECT_EQ(rig.reverbCalls.created, p.built ? 1 : 0);
    const auto ops = rig.calls.list();
    // Three entries are the direct path, the input stage and the reverb; without a reverb the
    // first two remain.
    EXPECT_EQ(ops.size(), p.built ? 3u : 2u);

    // Nothing from a reverb reaches the output when none was built.
    const auto input = noise(1, 256, 2);
    // Even with host blocks of exactly b frames the delay stays b, so the check starts at frame
    // 64. Channel 1 then shows the reverb alone: the input if one was built, otherwise silence.
    const auto out = runEngine(*engine, input, {64});
    for (std::uint64_t k = 64; k < 256; ++k)
        ASSERT_EQ(out[1][k], p.built ? input[0][k - 64] : 0.0f);
}

// Neither condition is enough alone: two rooms get no reverb although it is on, and a room that
// has one gets none while it is off.
INSTANTIATE_TEST_SUITE_P(Rooms, EngineReverbSwitch,
                         testing::Values(ReverbCase{true, VirtualAcoustics::DirectSignal, false},
                                         ReverbCase{true, VirtualAcoustics::ReflectionsOnly, false},
                                         ReverbCase{true, VirtualAcoustics::ConcertHall1, true},
                                         ReverbCase{false, VirtualAcoustics::ConcertHall1, false}));

TEST(Engine, StereoSourceRendersBothChannelsAndTheReverbGetsTheirSum)
{
    constexpr int b = 128;
    Rig rig;
    rig.parameters.setReverbEnabled(true, false);
    rig.parameters.setRoomType(VirtualAcoustics::SmallRoom, false);
    auto engine = rig.engine(b, 48000.0, 2);
    const auto input = noise(2, 8 * b, 9);
    // 100 does not divide 128, so host blocks and engine blocks drift against each other during
    // the run.
    const auto out = runEngine(*engine, input, {100});
    for (std::uint64_t k = b; k < out[0].size(); ++k) {
        const float sum = input[0][k - b] + input[1][k - b];
        // Channel 0: the left path renders input 0, the right path input 1.
        ASSERT_EQ(out[0][k], sum) << k;
        // The fake reverb writes its channel 0 into the last output channel.
        ASSERT_EQ(out[1][k], sum) << k;
    }
}

// The azimuth is the centre of the stereo source, and the width is the full angle between its two
// channels.
struct WidthCase {
    float azimuth, width;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << "azimuth " << c.azimuth << ", width " << c.width; }

class EngineStereoViews : public testing::TestWithParam<WidthCase> {};

TEST_P(EngineStereoViews, EachChannelIsPlacedOnItsOwnTurnedView)
{
    const auto p = GetParam();
    Rig rig;
    // The fakes now write their azimuth into channel 1. Reverb stays off here, as its output would
    // land in the same channel.
    rig.processors.markAzimuth = true;
    rig.parameters.setAzimuth(p.azimuth, false);
    rig.parameters.setStereoWidth(p.width, false);
    auto engine = rig.engine(32, 48000.0, 2);
    ASSERT_EQ(rig.calls.views.size(), 2u);
    const auto* left = static_cast<const ISpatialParameterSetView*>(rig.calls.views[0]);
    const auto* right = static_cast<const ISpatialParameterSetView*>(rig.calls.views[1]);
    // Azimuth 20 and width 60 put the left channel at 20 - 30 = -10 and the right one at 20 + 30 =
    // 50.
    EXPECT_NEAR(left->getAzimuth(), p.azimuth - p.width / 2, 1e-3f);
    EXPECT_NEAR(right->getAzimuth(), p.azimuth + p.width / 2, 1e-3f);

    // Both renderings are summed: channel 1 carries the two azimuths added up.
    const auto out = runEngine(*engine, noise(2, 96, 1), {32});
    // The width cancels in the sum: -10 + 50 = 40 = 2 * 20. This proves that both renderings
    // arrive, while the two checks above tell left from right.
    for (std::uint64_t k = 32; k < 96; ++k)
        ASSERT_NEAR(out[1][k], 2 * p.azimuth, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Widths, EngineStereoViews,
                         testing::Values(WidthCase{0.0f, 60.0f}, WidthCase{20.0f, 60.0f}, WidthCase{-45.0f, 0.0f},
                                         WidthCase{10.0f, 100.0f}));

TEST(Engine, MonoSourceFeedsTheReverbItsOnlyChannel)
{
    constexpr int b = 16;
    Rig rig;
    rig.parameters.setReverbEnabled(true, false);
    rig.parameters.setRoomType(VirtualAcoustics::SmallRoom, false);
    auto engine = rig.engine(b, 48000.0, 1);
    EXPECT_EQ(rig.calls.list(), (std::vector<std::string>{"binaural", "input", "binauralReverb"}));
    const auto input = noise(1, 4 * b, 4);
    const auto out = runEngine(*engine, input, {b});
    // Exact equality also rules out any scaling of the single channel on its way to the reverb.
    for (std::uint64_t k = b; k < out[0].size(); ++k)
        ASSERT_EQ(out[1][k], input[0][k - b]) << k;
}

// `failAtDirect` is the zero-based index of the direct path whose creation fails, with -1 for
// none. `what` also becomes the test name.
struct FailureCase {
    std::string what;
    int failAtDirect;
    bool reverbFails;
    std::uint64_t inputs;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class EngineFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(EngineFailures, ConstructionThrowsAndLeavesNothingBehind)
{
    const auto p = GetParam();
    Rig rig;
    rig.parameters.setReverbEnabled(true, false);
    rig.parameters.setRoomType(VirtualAcoustics::Cathedral, false);
    rig.processors.failAtDirect = p.failAtDirect;
    rig.reverbFilters.fail = p.reverbFails;
    // When a constructor throws, the destructor of that object does not run; only members already
    // built are destroyed. The count therefore returns to 0 only if each processor had an owner by
    // the time of the failure.
    EXPECT_THROW(rig.engine(64, 48000.0, p.inputs), std::runtime_error);
    EXPECT_EQ(rig.lifetimes.alive, 0) << "everything built before the failure is released";
}

// The second case needs two inputs, since a mono source has no right path. GoogleTest names may
// not contain spaces, so "right direct path" becomes "right_direct_path".
INSTANTIATE_TEST_SUITE_P(Failures, EngineFailures,
                         testing::Values(FailureCase{"first direct path", 0, false, 1},
                                         FailureCase{"right direct path", 1, false, 2},
                                         FailureCase{"reverb filter", -1, true, 2}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(Engine, DestructionReleasesEveryProcessor)
{
    Rig rig;
    rig.parameters.setReverbEnabled(true, false);
    rig.parameters.setRoomType(VirtualAcoustics::Cathedral, false);
    {
        // The inner scope ends the engine while the rig lives on, so the counter can be read
        // afterwards.
        auto engine = rig.engine(64, 48000.0, 2);
        EXPECT_EQ(rig.lifetimes.alive, 5); // two direct paths, input stage, reverb filter, reverb
    }
    EXPECT_EQ(rig.lifetimes.alive, 0);
}
