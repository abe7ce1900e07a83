// The three reverbs measured on their outputs: levels and their laws, the response loaded once
// where the reverb is built and again in the block of a room-size change, the virtual sources
// of the Ambisonic reverb and the speaker mix of the loudspeaker reverb.

#include "filters/GenericBiquadFilterFactory.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "reverb/BinauralReverb.h"
#include "reverb/ChannelProcessorManager.h"
#include "reverb/MultiSpeakerReverb.h"
#include "reverb/ReverbDistanceGain.h"
#include "reverb/SpatialReverbProcessor.h"
#include "support/AllocationCounter.h"
#include "support/FilterResponse.h"

#include "reverb/ReverbFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace halvox::velk {
namespace {

using testing::CountingConvolutionFactory;
using testing::FixedReverbFilter;
using testing::RecordingSpatializerFactory;

constexpr double rate = 48000.0;
// Frames per block, shared by the rigs and the tests. It is also the partition size given to the
// fake filter and the convolutions, so a response of 3 * B samples takes three partitions.
constexpr std::uint64_t B = 64;
constexpr float convolutionGain = 0.91875f; // at 48 kHz
// Occlusion 1 costs 0.24 dB, a factor of about 0.973. The level tests multiply their expected
// gains by it.
const float occlusionOne = std::pow(10.0f, -0.24f / 20.0f);

// Convolving with this response delays the input by `position` samples and scales it by `value`,
// so expected outputs can be written down directly. `position` must be less than `length`, because
// the write is not range-checked.
std::vector<float> impulseAt(std::size_t position, std::size_t length, float value = 1.0f)
{
    std::vector<float> x(length, 0.0f);
    x[position] = value;
    return x;
}

// Input filters that leave the signal alone, so outputs can be compared sample by sample.
class PlainBuilder : public IBinauralReverbBuilder {
public:
    // Keeps a reference to the factory, so the factory has to outlive the builder.
    PlainBuilder(std::uint64_t partitions, const IConvolutionFactory& convolutions)
        : partitions(partitions), convolutions(convolutions)
    {
    }
    void createInputFilters(std::unique_ptr<IChannelProcessor>& out) const override
    {
        struct Through : IChannelProcessor {
            void process(ChannelView) override {}
        };
        out = std::make_unique<Through>();
    }
    void createConvolution(std::unique_ptr<IConvolution>& out, std::uint64_t count) const override
    {
        // Caps the requested count at the partitions the fake response really has, so the
        // convolution is not made longer than the test data.
        convolutions.create(out, rate, B, std::min(count, partitions), 1);
    }

private:
    std::uint64_t partitions;
    const IConvolutionFactory& convolutions;
};

// Owns a binaural reverb together with what it is built from. Members are destroyed in reverse
// order, so `reverb` goes first: the counting convolutions inside it point at the counters of
// `convolutions`, and it follows changes made to `parameters` after construction. Keep `reverb`
// declared last.
struct BinauralRig {
    // The default responses differ only in their delay, 0 samples on the left and 7 on the right,
    // so swapped channels would show up in the output.
    explicit BinauralRig(std::vector<float> left = impulseAt(0, 3 * B), std::vector<float> right = impulseAt(7, 3 * B))
    {
        // At 1 m the distance law gives exactly 1, so distance leaves the level alone until a test
        // changes it.
        parameters.setDistance(1.0f, false);
        auto f = std::make_unique<FixedReverbFilter>(std::move(left), std::move(right), B);
        // Ownership moves into the reverb below, but the object stays where it is. The raw pointer
        // therefore remains usable while `reverb` lives, and lets tests read the counters or swap
        // the responses.
        filter = f.get();
        // The builder is local to this constructor, so the reverb may use it while being built but
        // must not keep it.
        const PlainBuilder builder(filter->getNumPartitions(), convolutions);
        reverb = std::make_unique<BinauralReverb>(B, parameters, builder, std::move(f), reverbDistanceGain);
    }

    // Runs the blocks of a mono input and returns both output channels.
    std::vector<std::vector<float>> run(const std::vector<float>& input)
    {
        // The reverb keeps its state between calls, so a second run continues where the first
        // stopped. The output length is the input length rounded up to whole blocks.
        std::vector<std::vector<float>> out(2);
        MultichannelBuffer in(2, B), o(2, B);
        for (std::size_t start = 0; start < input.size(); start += B) {
            // Clearing pads a short last block with zeros and keeps input channel 1 silent. The
            // output buffer is not cleared, so the tests depend on process() overwriting it;
            // adding to it would repeat earlier blocks.
            in.clear();
            for (std::size_t i = 0; i < B && start + i < input.size(); ++i)
                in.getChannel(0)[i] = input[start + i];
            reverb->process(in, o);
            for (std::uint64_t c = 0; c < 2; ++c)
                out[c].insert(out[c].end(), o.getChannel(c), o.getChannel(c) + B);
        }
        return out;
    }

    ParameterSet parameters;
    CountingConvolutionFactory convolutions;
    FixedReverbFilter* filter = nullptr;
    std::unique_ptr<BinauralReverb> reverb;
};

TEST(BinauralReverb, PlaysBothResponseChannelsAtTheConvolutionGain)
{
    // The input impulse at 10 comes out at 10 + 0 on the left and 10 + 7 = 17 on the right, with
    // silence everywhere else.
    BinauralRig rig;
    const auto out = rig.run(impulseAt(10, 4 * B));
    for (std::size_t n = 0; n < out[0].size(); ++n) {
        ASSERT_NEAR(out[0][n], n == 10 ? convolutionGain : 0.0f, 1e-5) << n;
        ASSERT_NEAR(out[1][n], n == 17 ? convolutionGain : 0.0f, 1e-5) << n;
    }
}

TEST(BinauralReverb, LevelGlidesToANewGainOncePerChannelAndFrame)
{
    // With an impulse at 0 as response and a constant input of 1, each output sample is simply the
    // convolution gain times the current level, so the glide can be read off the output.
    BinauralRig rig(impulseAt(0, B), impulseAt(0, B));
    rig.parameters.setReverbGain(-20.0f, false);
    const auto out = rig.run(std::vector<float>(8 * B, 1.0f));
    // After k steps from 1 the level is t + (1 - t) 0.99^k, with t the target times b / (1 - a).
    const double settle = 0.00999999 / 0.01 * 0.1;
    for (std::size_t n : {0, 1, 10, 100, 300}) {
        for (std::size_t c = 0; c < 2; ++c) {
            // Both channels share one smoothed level that steps for left, then right, within a
            // frame. Frame 0 therefore has k = 1 on the left (level about 0.991) and k = 2 on the
            // right (about 0.982). Stepping once per frame would halve the speed of the glide and
            // fail here.
            const double k = 2.0 * n + static_cast<double>(c) + 1.0;
            const double level = settle + (1.0 - settle) * std::pow(0.99, k);
            ASSERT_NEAR(out[c][n], convolutionGain * level, 2e-4) << "frame " << n << " channel " << c;
        }
    }
    // The last left sample is frame 511, so k = 1023 and 0.99^k is about 0.00003: the level has
    // practically reached the 0.1 that -20 dB stands for.
    EXPECT_NEAR(out[0].back(), convolutionGain * 0.1, 1e-3);
}

TEST(BinauralReverb, OcclusionAndDistanceScaleTheLevel)
{
    struct Case {
        float occlusion, distance, scale;
        double expected;
    };
    // One factor varies at a time. 10 m at scale 2 must equal 20 m at scale 1, since the law works
    // on the product: ((15 / 20)^2 - 1 + 1.75) / 2 = 0.65625. 15 m is the last distance at full
    // level, and 40 m is silent.
    for (const Case c : {Case{1.0f, 1.0f, 1.0f, occlusionOne}, Case{0.0f, 20.0f, 1.0f, 0.65625},
                         Case{0.0f, 10.0f, 2.0f, 0.65625}, Case{0.0f, 15.0f, 1.0f, 1.0},
                         Case{0.0f, 40.0f, 1.0f, 0.0}}) {
        // A new rig per case makes the level start from 1 again instead of from the previous
        // case's result.
        BinauralRig rig(impulseAt(0, B), impulseAt(0, B));
        rig.parameters.setOcclusion(c.occlusion, false);
        rig.parameters.setDistance(c.distance, false);
        rig.parameters.setDistanceScale(c.scale, false);
        // Long enough for the smoothed level to settle.
        const auto out = rig.run(std::vector<float>(40 * B, 1.0f));
        EXPECT_NEAR(out[0].back(), convolutionGain * c.expected, 2e-4) << c.distance << " m x " << c.scale;
    }
}

TEST(BinauralReverb, LoadsItsResponseWhereItIsBuiltAndOnEveryRoomSizeChange)
{
    BinauralRig rig(impulseAt(0, 2 * B), impulseAt(0, 2 * B));
    // The counter goes up once per setImpulseResponse call, so one load of the left and one of the
    // right convolution make 2.
    EXPECT_EQ(rig.convolutions.loads, 2) << "both convolutions hold the response before the first block";
    // The count is taken after construction, so the later comparison shows whether the first block
    // made the filter write its response again.
    const int writes = rig.filter->writes;

    auto out = rig.run(impulseAt(0, B));
    EXPECT_EQ(rig.convolutions.loads, 2) << "the first block only convolves";
    EXPECT_EQ(rig.filter->writes, writes);
    EXPECT_NEAR(out[0][0], convolutionGain, 1e-5) << "the first block already plays the response";

    // The new response sounds in the block that sees the new room size.
    rig.filter->left = impulseAt(5, 2 * B, 0.5f);
    rig.parameters.setRoomSize(80.0f, false);
    out = rig.run(impulseAt(0, B));
    EXPECT_EQ(rig.convolutions.loads, 4);
    // The old response would have put the impulse at sample 0. Silence there and half the gain at
    // sample 5 show that the old response was replaced, not mixed with the new one.
    EXPECT_NEAR(out[0][0], 0.0f, 1e-5);
    EXPECT_NEAR(out[0][5], 0.5f * convolutionGain, 1e-5);
}

TEST(BinauralReverb, InputFiltersFollowTheView)
{
    // This test uses the real builder, because PlainBuilder bypasses the input filters that are
    // measured here.
    ParameterSet parameters;
    BinauralReverbBuilder builder(static_cast<float>(rate), B, 1, 1, parameters,
                                  std::make_unique<GenericBiquadFilterFactory>(), std::make_unique<ConvolutionFactory>());
    std::unique_ptr<IChannelProcessor> filters;
    builder.createInputFilters(filters);

    auto response = testing::impulseResponse(*filters, 4096);
    EXPECT_NEAR(testing::magnitudeDbAt(response, 1000.0, rate), 0.0, 0.1);

    parameters.setReverbLowPass(2000.0f, false);
    parameters.setReverbHighPass(500.0f, false);
    // A second chain is built so that the measurement starts from empty filter state and not from
    // the ringing of the first impulse.
    std::unique_ptr<IChannelProcessor> fresh;
    builder.createInputFilters(fresh);
    response = testing::impulseResponse(*fresh, 4096);
    // With the pass band set to 500 Hz to 2 kHz, the probes at 8 kHz and 100 Hz lie at least two
    // octaves outside it, while 1 kHz sits in the middle and may lose at most 1 dB.
    EXPECT_LT(testing::magnitudeDbAt(response, 8000.0, rate), -20.0);
    EXPECT_LT(testing::magnitudeDbAt(response, 100.0, rate), -20.0);
    EXPECT_NEAR(testing::magnitudeDbAt(response, 1000.0, rate), 0.0, 1.0);
}

TEST(ChannelProcessorManager, RunsEachProcessorAfterItsUpdater)
{
    struct Scale : IChannelProcessor {
        float factor = 1.0f;
        void process(ChannelView v) override
        {
            for (float& x : v)
                x *= factor;
        }
    };
    ChannelProcessorManager<Scale> manager;
    float factor = 3.0f;
    // The lambda captures `factor` by reference, so the updater picks up a later assignment on the
    // next process() call.
    manager.addProcessor(std::make_unique<Scale>(), [&](Scale& s) { s.factor = factor; });
    manager.addProcessor(std::make_unique<Scale>(), [](Scale& s) { s.factor = 0.5f; });
    float x = 2.0f;
    manager.process({&x, 1});
    // 2 * 3 * 0.5 = 3. The factors start at 1, so a processor that ran before its updater would
    // give a different result.
    EXPECT_EQ(x, 3.0f);
    factor = -1.0f;
    manager.process({&x, 1});
    // The sample is processed in place and carries on from 3: 3 * -1 * 0.5 = -1.5.
    EXPECT_EQ(x, -1.5f);

    // An empty updater is accepted when it is added. The exception comes from calling the empty
    // std::function during process().
    manager.addProcessor(std::make_unique<Scale>(), {});
    EXPECT_THROW(manager.process({&x, 1}), std::bad_function_call);
}

// Owns an Ambisonic reverb whose spatializers only record what they receive, so the tests inspect
// the logs and not the output buffer. The logs and load counters belong to the factories, which
// are declared before `reverb` and so outlive the objects pointing into them.
struct AmbisonicRig {
    AmbisonicRig()
    {
        parameters.setDistance(1.0f, false);
        // The right response is half as loud as the left, which tells the two virtual sources
        // apart.
        auto f = std::make_unique<FixedReverbFilter>(impulseAt(0, B), impulseAt(0, B, 0.5f), B);
        filter = f.get();
        reverb = std::make_unique<SpatialReverbProcessor>(B, rate, 0.398107f, OutputFormat(IOutputFormat::Ambix1),
                                                          parameters, spatializers, convolutions,
                                                          GenericBiquadFilterFactory(), std::move(f));
    }
    void block(float value)
    {
        MultichannelBuffer in(2, B), out(4, B);
        std::fill(in.getChannel(0), in.getChannel(0) + B, value);
        reverb->process(in, out);
    }
    // Logs are numbered in the order the reverb creates its spatializers, left first. at() throws
    // if there are fewer than expected.
    const testing::SpatializerLog& left() const { return *spatializers.logs.at(0); }
    const testing::SpatializerLog& right() const { return *spatializers.logs.at(1); }

    ParameterSet parameters;
    RecordingSpatializerFactory spatializers;
    CountingConvolutionFactory convolutions;
    FixedReverbFilter* filter = nullptr;
    std::unique_ptr<SpatialReverbProcessor> reverb;
};

TEST(SpatialReverbProcessor, PlacesTheResponseChannelsAsTwoVirtualSources)
{
    AmbisonicRig rig;
    ASSERT_EQ(rig.spatializers.logs.size(), 2u);
    EXPECT_EQ(rig.spatializers.formats[0], IOutputFormat::Ambix1);
    rig.block(1.0f);

    EXPECT_EQ(rig.left().direction.azimuth, -90.0f);
    EXPECT_EQ(rig.left().direction.elevation, 10.0f);
    EXPECT_TRUE(rig.left().direction.valid);
    EXPECT_EQ(rig.right().direction.azimuth, 90.0f);
    EXPECT_EQ(rig.right().direction.elevation, -5.0f);
    EXPECT_NEAR(rig.left().gain, 0.398107f, 1e-6) << "-8 dB at reverb gain 0 and 1 m";
    EXPECT_EQ(rig.left().gain, rig.right().gain);
    EXPECT_EQ(rig.left().lfeGain, 0.0f) << "the LFE gain of -96 dB is silence";

    // Left gets response channel 0, right channel 1 (half as loud), both at the convolution gain:
    // a tone in the filters' pass band comes through at that gain.
    float phase = 0.0f;
    std::vector<float> tone;
    // Twenty blocks, about 27 ms, let the start-up transient of the input filters die away.
    // `phase` runs on across blocks to keep the tone continuous, while `tone` is refilled so that
    // it matches the last block held in the log.
    for (int i = 0; i < 20; ++i) {
        MultichannelBuffer in(2, B), out(4, B);
        tone.clear();
        for (std::uint64_t n = 0; n < B; ++n, phase += 2.0f * 3.14159265f * 1000.0f / static_cast<float>(rate))
            tone.push_back(in.getChannel(0)[n] = std::sin(phase));
        rig.reverb->process(in, out);
    }
    ASSERT_EQ(rig.left().lastInput.size(), B);
    double error = 0, energy = 0;
    for (std::size_t n = 0; n < B; ++n) {
        // Both sources come from the same filtered input, so their ratio is exact to rounding and
        // needs no allowance for the filters.
        ASSERT_NEAR(rig.right().lastInput[n], 0.5f * rig.left().lastInput[n], 1e-6);
        error += std::pow(rig.left().lastInput[n] - convolutionGain * tone[n], 2.0);
        energy += std::pow(convolutionGain * tone[n], 2.0);
    }
    // An energy ratio of 0.001 is an RMS deviation of about 3 percent, which leaves room for the
    // small phase and level change of the filters in their pass band.
    EXPECT_LT(error / energy, 1e-3);
}

TEST(SpatialReverbProcessor, LevelsFollowTheView)
{
    AmbisonicRig rig;
    rig.parameters.setReverbGain(-6.0f, false);
    rig.parameters.setOcclusion(1.0f, false);
    rig.parameters.setDistance(25.0f, false);
    rig.parameters.setLfeGain(-95.0f, false);
    rig.block(1.0f);
    // The factors multiply: 0.398107 * 0.501 * 0.973 * 0.43 is about 0.0835, where 0.43 is the
    // distance law at 25 m. One block is enough, so the spatializer is handed the target gain and
    // not a smoothed one.
    EXPECT_NEAR(rig.left().gain, 0.398107f * std::pow(10.0f, -6.0f / 20.0f) * occlusionOne * 0.43f, 1e-6);
    // The LFE gain is passed on without the reverb gain, occlusion or distance. -95 dB gives about
    // 0.0000178, small but not yet the exact zero that -96 dB gives.
    EXPECT_NEAR(rig.left().lfeGain, std::pow(10.0f, -95.0f / 20.0f), 1e-9);

    rig.parameters.setDistance(40.0f, false);
    rig.block(1.0f);
    // Exact equality is possible because the fade factor 1 - (40 - 30) / 10 is itself 0.
    EXPECT_EQ(rig.left().gain, 0.0f);
}

TEST(SpatialReverbProcessor, ReloadsBothConvolutionsOnlyOnARoomSizeChange)
{
    AmbisonicRig rig;
    EXPECT_EQ(rig.convolutions.loads, 2);
    rig.block(0.0f);
    // Two blocks at an unchanged room size must not load anything; the change below then loads
    // each convolution once more.
    rig.block(0.0f);
    EXPECT_EQ(rig.convolutions.loads, 2);
    rig.parameters.setRoomSize(60.0f, false);
    rig.block(0.0f);
    EXPECT_EQ(rig.convolutions.loads, 4);
}

// A stereo pair at +-30 degrees with an LFE channel between them.
std::vector<LayoutSpeaker> stereoPairWithLfe()
{
    // The index in the list is the output channel: 0 is left, 1 the LFE, 2 right. Negative azimuth
    // is the left side.
    return {{SphericalPosition::fromPolar(0.0f, -30.0f, 1.5f), LayoutSpeaker::Regular},
            {SphericalPosition::fromPolar(0.0f, 0.0f, 0.0f), LayoutSpeaker::Lfe},
            {SphericalPosition::fromPolar(0.0f, 30.0f, 1.5f), LayoutSpeaker::Regular}};
}

// Owns a loudspeaker reverb and its dependencies, with `reverb` destroyed before the parameters
// and factories it relies on. The output has one channel per layout entry, LFE included.
struct SpeakerRig {
    explicit SpeakerRig(std::vector<LayoutSpeaker> layout = stereoPairWithLfe())
    {
        parameters.setDistance(1.0f, false);
        auto f = std::make_unique<FixedReverbFilter>(impulseAt(0, B), impulseAt(3, B), B);
        filter = f.get();
        reverb = std::make_unique<MultiSpeakerReverb>(B, rate, 1.0f, parameters, convolutions,
                                                      GenericBiquadFilterFactory(), std::move(f), layout);
        channels = layout.size();
    }
    std::vector<std::vector<float>> run(const std::vector<float>& input)
    {
        std::vector<std::vector<float>> out(channels);
        MultichannelBuffer in(2, B), o(channels, B);
        for (std::size_t start = 0; start < input.size(); start += B) {
            in.clear();
            for (std::size_t i = 0; i < B && start + i < input.size(); ++i)
                in.getChannel(0)[i] = input[start + i];
            reverb->process(in, o);
            for (std::uint64_t c = 0; c < channels; ++c)
                out[c].insert(out[c].end(), o.getChannel(c), o.getChannel(c) + B);
        }
        return out;
    }

    ParameterSet parameters;
    CountingConvolutionFactory convolutions;
    FixedReverbFilter* filter = nullptr;
    std::unique_ptr<MultiSpeakerReverb> reverb;
    std::size_t channels = 0;
};

TEST(MultiSpeakerReverb, StereoPairGetsMidAndSideAtHalfGain)
{
    SpeakerRig rig;
    const auto& speakers = rig.reverb->getSpeakers();
    // The LFE is kept out of the speaker list, so list index and output channel differ:
    // speakers[1] plays on channel 2.
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].channel, 0u);
    EXPECT_EQ(speakers[1].channel, 2u);
    EXPECT_EQ(rig.reverb->getLfeChannels(), std::vector<std::uint64_t>{1});
    for (const auto& s : speakers)
        EXPECT_NEAR(s.midGain, 0.5f, 1e-6);
    // With mid = l + r and side = l - r, the left speaker gets 0.5 * (l + r) + 0.5 * (l - r) = l,
    // and the right one, with the side negated, gets r.
    EXPECT_NEAR(speakers[0].sideGain, 0.5f, 1e-6) << "left";
    EXPECT_NEAR(speakers[1].sideGain, -0.5f, 1e-6) << "right";
}

TEST(MultiSpeakerReverb, EachSideOfAStereoPairPlaysItsOwnResponseChannel)
{
    SpeakerRig rig;
    // A steady tone in the filters' pass band: the left speaker carries the left response (an
    // impulse at 0), the right one the right response (at 3), both at the convolution gain.
    std::vector<float> tone(20 * B);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(n) / static_cast<float>(rate));
    const auto out = rig.run(tone);
    double leftError = 0, rightError = 0, energy = 0;
    // The first ten blocks are skipped while the filters settle. This also keeps tone[n - 3]
    // within range.
    for (std::size_t n = 10 * B; n < tone.size(); ++n) {
        leftError += std::pow(out[0][n] - convolutionGain * tone[n], 2.0);
        rightError += std::pow(out[2][n] - convolutionGain * tone[n - 3], 2.0);
        energy += std::pow(convolutionGain * tone[n], 2.0);
    }
    EXPECT_LT(leftError / energy, 1e-3);
    EXPECT_LT(rightError / energy, 1e-3);
}

TEST(MultiSpeakerReverb, LfeFollowsItsGainWithAFiveMillisecondRamp)
{
    SpeakerRig rig;
    const std::vector<float> dc(8 * B, 1.0f);
    auto out = rig.run(dc);
    for (float x : out[1])
        ASSERT_EQ(x, 0.0f) << "-96 dB: the LFE channel is silent";

    // The ramp restarts at every block, so with blocks shorter than its 5 ms (239 samples)
    // the LFE level approaches its target step by step instead of in one straight line.
    rig.parameters.setLfeGain(0.0f, false);
    out = rig.run(std::vector<float>(30 * B, 1.0f));
    // Dividing by the sum of both speakers, which is l + r, cancels the input filters and the
    // overall level and leaves the LFE gain alone. `out` is captured by reference, so the lambda
    // also reads the results of later runs.
    const auto ratio = [&](std::size_t n) { return out[1][n] / (out[0][n] + out[2][n]); };
    EXPECT_NEAR(ratio(0), 0.0f, 1e-6) << "the first sample after the change keeps the old level";
    // The first sample keeps the old level, so a block of 64 samples makes 63 steps and ends at
    // about 0.264.
    EXPECT_NEAR(ratio(B - 1), 63.0f / 239.0f, 1e-3) << "one step of 1/239 per sample";
    for (std::size_t n = B; n < 30 * B; n += B)
        ASSERT_GT(ratio(n), ratio(n - B)) << n;
    // Each block closes roughly a quarter of the remaining distance, so after 30 blocks about
    // 0.0001 of it is left, well within the tolerance.
    EXPECT_NEAR(ratio(30 * B - 1), 1.0f, 1e-3) << "then the LFE carries l + r, the mid signal";

    rig.parameters.setLfeGain(-96.0f, false);
    out = rig.run(std::vector<float>(30 * B, 1.0f));
    EXPECT_NEAR(ratio(0), 1.0f, 1e-3);
    EXPECT_LT(std::fabs(ratio(30 * B - 1)), 1e-3) << "-96 dB: towards silence";
}

TEST(MultiSpeakerReverb, LevelRampsWhenTheReverbGainChanges)
{
    SpeakerRig rig({{SphericalPosition::fromPolar(0.0f, -30.0f, 1.5f), LayoutSpeaker::Regular},
                    {SphericalPosition::fromPolar(0.0f, 30.0f, 1.5f), LayoutSpeaker::Regular}});
    rig.filter->right = impulseAt(0, B);
    std::vector<float> tone(40 * B);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(n) / static_cast<float>(rate));
    auto out = rig.run(std::vector<float>(tone.begin(), tone.begin() + 20 * B));
    // Comparing a single sample works because the tone is far from a zero crossing there: about
    // -0.79 here and 0.92 at the end of the second run.
    const double before = std::fabs(out[0].back() / tone[20 * B - 1]);

    rig.parameters.setReverbGain(-20.0f, false);
    // The second run continues the tone at sample 20 * B, so there is no jump in the input that
    // could disturb the filters while the level ramps.
    out = rig.run(std::vector<float>(tone.begin() + 20 * B, tone.end()));
    const double after = std::fabs(out[0].back() / tone.back());
    EXPECT_NEAR(before, convolutionGain, 0.02);
    EXPECT_NEAR(after / before, 0.1, 0.005);
}

TEST(MultiSpeakerReverb, LayoutGainsAreSymmetricAndTheCentreHasNoSide)
{
    SpeakerRig rig(speakerLayoutSpeakers(IOutputFormat::Format{27})); // "5.1 ITU": L R C LFE Ls Rs
    const auto& s = rig.reverb->getSpeakers();
    // Six channels minus the LFE leave five speakers. From index 3 on, the list is one behind the
    // channels: s[3] is Ls and s[4] is Rs.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(rig.reverb->getLfeChannels(), std::vector<std::uint64_t>{3});
    EXPECT_NEAR(s[0].midGain, s[1].midGain, 1e-6);
    EXPECT_NEAR(s[0].sideGain, -s[1].sideGain, 1e-6);
    EXPECT_GT(s[0].sideGain, 0.0f) << "left speakers take the side signal with a plus sign";
    EXPECT_NEAR(s[2].sideGain, 0.0f, 1e-6);
    EXPECT_GT(s[2].midGain, 0.0f);
    EXPECT_NEAR(s[3].midGain, s[4].midGain, 1e-6);
    EXPECT_NEAR(s[3].sideGain, -s[4].sideGain, 1e-6);
}

TEST(Reverbs, ProcessWithoutAllocatingAlsoOnARoomSizeChange)
{
    BinauralRig binaural;
    AmbisonicRig ambisonic;
    SpeakerRig speakers;
    MultichannelBuffer in(2, B), stereo(2, B), field(4, B), layout(3, B);
    std::fill(in.getChannel(0), in.getChannel(0) + B, 0.25f);

    // One block runs through each reverb before counting starts, so that allocations made once on
    // first use do not count.
    binaural.reverb->process(in, stereo);
    ambisonic.reverb->process(in, field); // the recording spatializers size their logs
    speakers.reverb->process(in, layout);

    halvox::test::AllocationCounter counter;
    // The repeated 100 gives at least one block without a room-size change, while 70 and 71 each
    // force the response to be written and loaded again inside process().
    for (float size : {100.0f, 100.0f, 70.0f, 71.0f}) {
        binaural.parameters.setRoomSize(size, false);
        ambisonic.parameters.setRoomSize(size, false);
        speakers.parameters.setRoomSize(size, false);
        binaural.reverb->process(in, stereo);
        ambisonic.reverb->process(in, field);
        speakers.reverb->process(in, layout);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace halvox::velk
