// The direct path of the Ambisonic and loudspeaker outputs: the position and gains it hands
// its spatializer, the reflections' distance fade, and what the factory's products put on the
// output channels.

#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "reflections/Reflections.h"
#include "spatial/SpatialProcessor.h"
#include "spatial/SpatialProcessorFactory.h"

#include "reverb/ReverbFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace halvox::velk {
namespace {

using testing::RecordingSpatializerFactory;

constexpr double rate = 48000.0;
// At 48 kHz a block of 256 frames lasts about 5.3 ms.
constexpr std::uint64_t B = 256;

// Parameter changes made after this call are not part of the snapshot, so the rigs set up their
// parameters first.
ISpatialProcessorFactory::Snapshot snapshotOf(const ParameterSet& parameters)
{
    ISpatialProcessorFactory::Snapshot s;
    parameters.createReloadParameterSet(s);
    return s;
}

// A spatial processor over recording spatializers: log 0 is the direct path when there are no
// reflections, else the reflections come first and the direct path last.
struct Rig {
    // k multiplies the direct gain; the distance test passes 1.8 and expects 1.8 times the law.
    explicit Rig(float k = 1.0f, bool reflectionsOn = false, VirtualAcoustics::Type room = VirtualAcoustics::ConcertHall1)
    {
        parameters.setRoomType(room, false);
        parameters.setReflectionsEnabled(reflectionsOn, false);
        parameters.setOutputFormat(OutputFormat(IOutputFormat::Ambix1), false);
        std::unique_ptr<IReflections> reflections;
        // Made before the processor, which puts the reflections' logs ahead of the direct one. The
        // temporary snapshot lives until the call returns.
        createReflections(reflections, B, rate, 0.627965f, 0, *snapshotOf(parameters), spatializers);
        processor = std::make_unique<SpatialProcessor>(B, rate, k, parameters, OutputFormat(IOutputFormat::Ambix1),
                                                       spatializers, std::move(reflections));
    }
    // Runs one block with a single impulse on the left input. The output starts at 3, and since
    // the recording spatializers add no sound, exact zeros show that the processor itself cleared
    // it.
    void block()
    {
        MultichannelBuffer in(2, B), out(4, B);
        in.getChannel(0)[0] = 1.0f;
        for (std::uint64_t c = 0; c < 4; ++c)
            std::fill(out.getChannel(c), out.getChannel(c) + B, 3.0f);
        processor->process(in, out);
        for (std::uint64_t c = 0; c < 4; ++c)
            for (std::uint64_t n = 0; n < B; ++n)
                ASSERT_EQ(out.getChannel(c)[n], 0.0f) << "the output is cleared before anything adds to it";
    }
    // The direct path's spatializer is created last, so this holds with and without reflections.
    const testing::SpatializerLog& direct() const { return *spatializers.logs.back(); }

    // Parameters and spatializers are declared before the processor and so are destroyed after it.
    ParameterSet parameters;
    RecordingSpatializerFactory spatializers;
    std::unique_ptr<SpatialProcessor> processor;
};

struct WarpCase {
    float scale, azimuth, expected;
};

TEST(SpatialProcessor, WarpsTheFrontalAzimuth)
{
    // In front, the results fit 90 x (|azimuth| / 90)^scale with the sign kept: 45 degrees at
    // scale 2 gives 90 x 0.25 = 22.5, and 22.5 at scale 0.5 gives 45. From 90 degrees on the angle
    // passes unchanged. Scales within 0.005 of 1 count as no warp; the formula would otherwise
    // turn 45 at 1.005 into about 44.84.
    for (const WarpCase c : {WarpCase{1.005f, 45.0f, 45.0f}, WarpCase{0.995f, -30.0f, -30.0f},
                             WarpCase{2.0f, 45.0f, 22.5f}, WarpCase{2.0f, -45.0f, -22.5f},
                             WarpCase{2.0f, 90.0f, 90.0f}, WarpCase{2.0f, 120.0f, 120.0f},
                             WarpCase{2.0f, -150.0f, -150.0f}, WarpCase{2.0f, 0.0f, 0.0f},
                             WarpCase{0.5f, 22.5f, 45.0f}}) {
        Rig rig;
        rig.parameters.setAzimuth(c.azimuth, false);
        rig.parameters.setAzimuthScale(c.scale, false);
        rig.parameters.setElevation(-20.0f, false);
        rig.block();
        EXPECT_NEAR(rig.direct().direction.azimuth, c.expected, 1e-4) << c.azimuth << " at scale " << c.scale;
        EXPECT_EQ(rig.direct().direction.elevation, -20.0f) << "the elevation is not warped";
        EXPECT_TRUE(rig.direct().direction.valid);
    }
}

// 1 / ((d + 0.7)^0.75 + 0.3265), faded out between 7 and 33 m, from 0.1 m on.
double directLaw(double d)
{
    // Below 0.1 m the gain stays at 1 / (0.8^0.75 + 0.3265), about 0.853.
    d = std::max(d, 0.1);
    // At 20 m the fade is 1 - 13 / 26 = 0.5. The outer max keeps it from turning negative beyond
    // 33 m.
    const double fade = d <= 7.0 ? 1.0 : std::max(1.0 - (d - 7.0) / 26.0, 0.0);
    return fade / (std::pow(d + 0.7, 0.75) + 0.3265);
}

TEST(SpatialProcessor, DirectGainFollowsTheDistanceLaw)
{
    struct Case {
        float distance, scale;
        double expected;
    };
    // Only the product of distance and scale matters: 1 m at scale 2 equals 2 m at scale 1, and 3
    // m at scale 0 falls back to the 0.1 m floor.
    for (const Case c : {Case{0.0f, 1.0f, 0.853}, Case{3.0f, 0.0f, 0.853}, Case{0.1f, 1.0f, 0.853},
                         Case{1.0f, 1.0f, 0.551}, Case{2.0f, 1.0f, 0.411}, Case{1.0f, 2.0f, 0.411},
                         Case{7.0f, 1.0f, 0.202}, Case{10.0f, 1.0f, 0.142}, Case{20.0f, 1.0f, 0.0498},
                         Case{33.0f, 1.0f, 0.0}, Case{40.0f, 1.0f, 0.0}}) {
        Rig rig(1.8f);
        rig.parameters.setDistance(c.distance, false);
        rig.parameters.setDistanceScale(c.scale, false);
        rig.block();
        const double v = static_cast<double>(c.distance) * c.scale;
        EXPECT_NEAR(rig.direct().gain, 1.8 * directLaw(v), 1e-5) << v << " m";
        // The literal numbers check the result independently of directLaw, so an error shared by
        // helper and processor would still show.
        EXPECT_NEAR(rig.direct().gain / 1.8, c.expected, 1e-3) << v << " m";
    }
}

TEST(SpatialProcessor, DirectAndLfeGainsInDecibels)
{
    Rig rig;
    rig.parameters.setDistance(1.0f, false);
    rig.block();
    // Later gains are divided by this one, so the distance law cancels out and only the decibel
    // setting remains.
    const float unity = rig.direct().gain;
    EXPECT_EQ(rig.direct().lfeGain, 0.0f) << "-96 dB";

    rig.parameters.setDirectGain(-6.0f, false);
    rig.parameters.setLfeGain(-95.0f, false);
    rig.block();
    // -6 dB is 10^(-6 / 20), about 0.501.
    EXPECT_NEAR(rig.direct().gain / unity, 0.501, 5e-4);
    // -95 dB is still a real gain of about 1.8e-5, while -96 dB gives exactly zero instead of
    // 1.6e-5. The tolerance is tight enough to tell the two apart.
    EXPECT_NEAR(rig.direct().lfeGain, std::pow(10.0f, -95.0f / 20.0f), 1e-10);

    rig.parameters.setLfeGain(-120.0f, false);
    rig.block();
    EXPECT_EQ(rig.direct().lfeGain, 0.0f);
}

TEST(SpatialProcessor, WithoutReflectionsOnlyTheSourceIsPlaced)
{
    Rig rig(1.0f, false);
    ASSERT_EQ(rig.spatializers.logs.size(), 1u);
    rig.block();
    EXPECT_EQ(rig.direct().blocks, 1);
    ASSERT_EQ(rig.direct().lastInput.size(), B);
    // The spatializer gets the input at its original level; the gain is handed over beside it, not
    // multiplied in.
    EXPECT_EQ(rig.direct().lastInput[0], 1.0f);
}

// The reflections fade with distance between 7 and 33 m as their own law says: at 40 m they
// are silent together with the direct sound (they do not keep playing).
TEST(SpatialProcessor, ReflectionsFadeOutBetween7And33Metres)
{
    const auto reflectionGains = [](float distance) {
        Rig rig(1.0f, true);
        rig.parameters.setDistance(distance, false);
        rig.block();
        std::vector<float> gains;
        // The last log is the direct path and is left out here; it is returned separately.
        for (std::size_t i = 0; i + 1 < rig.spatializers.logs.size(); ++i)
            gains.push_back(rig.spatializers.logs[i]->gain);
        return std::make_pair(gains, rig.direct().gain);
    };
    // At 5 m the fade is still 1, so these gains serve as the reference. Dividing by them removes
    // each reflection's own level and leaves only the fade.
    const auto near = reflectionGains(5.0f).first;
    // Without this, an empty list would let the loops below pass without comparing anything.
    ASSERT_GT(near.size(), 4u);
    struct Case {
        float distance;
        double fade;
    };
    for (const Case c : {Case{7.0f, 1.0}, Case{10.0f, 1.0 - 3.0 / 26.0}, Case{20.0f, 0.5}, Case{33.0f, 0.0},
                         Case{40.0f, 0.0}}) {
        const auto [gains, direct] = reflectionGains(c.distance);
        ASSERT_EQ(gains.size(), near.size());
        for (std::size_t i = 0; i < gains.size(); ++i) {
            // A reflection that is silent at the reference distance has no ratio to compare.
            if (near[i] == 0.0f)
                continue;
            EXPECT_NEAR(gains[i] / near[i], c.fade, 1e-5) << c.distance << " m, reflection " << i;
        }
        if (c.distance >= 33.0f) {
            EXPECT_EQ(direct, 0.0f);
        }
    }
}

// What the factory's direct paths put on the output, for a steady tone from one direction.
std::vector<double> channelRms(ISpatialProcessor& processor, std::uint64_t channels)
{
    MultichannelBuffer in(2, B), out(channels, B);
    std::vector<double> energy(channels, 0.0);
    // The phase runs on across blocks, so the 500 Hz tone has no jumps at block borders that would
    // add energy of their own.
    float phase = 0.0f;
    for (int block = 0; block < 40; ++block) {
        for (std::uint64_t n = 0; n < B; ++n, phase += 2.0f * std::numbers::pi_v<float> * 500.0f / 48000.0f)
            in.getChannel(0)[n] = std::sin(phase);
        processor.process(in, out);
        if (block < 20)
            continue; // the gains ramp in over the first 5 ms
        for (std::uint64_t c = 0; c < channels; ++c)
            for (std::uint64_t n = 0; n < B; ++n)
                energy[c] += static_cast<double>(out.getChannel(c)[n]) * out.getChannel(c)[n];
    }
    // Turns the energy summed over the 20 measured blocks into a root mean square; a sine of
    // amplitude 1 comes out near 0.707. The sign of a channel is lost here.
    for (double& e : energy)
        e = std::sqrt(e / (20.0 * B));
    return energy;
}

struct DirectPathRig {
    DirectPathRig(IOutputFormat::Format format, float azimuth, float elevation)
    {
        // The DirectSignal room is chosen so that the measured channels carry the direct path. All
        // parameters are set before the snapshot is taken, because the factory receives both.
        parameters.setRoomType(VirtualAcoustics::DirectSignal, false);
        parameters.setOutputFormat(OutputFormat(format), false);
        parameters.setAzimuth(azimuth, false);
        parameters.setElevation(elevation, false);
        parameters.setDistance(1.0f, false);
        const SpatialProcessorFactory factory;
        const OutputFormat f(format);
        if (f.isSpeakerLayout())
            factory.createSpeakerProcessor(processor, B, rate, snapshotOf(parameters), parameters);
        else if (f.isAmbix())
            factory.createAmbixProcessor(processor, B, rate, snapshotOf(parameters), parameters, 139);
        else
            factory.createFumaProcessor(processor, B, rate, snapshotOf(parameters), parameters, 139);
        channels = f.numChannels();
    }
    ParameterSet parameters;
    std::unique_ptr<ISpatialProcessor> processor;
    std::uint64_t channels = 0;
};

TEST(SpatialProcessorFactory, AmbisonicDirectPathsEncodeTheDirection)
{
    // 30 degrees to the left, 20 up: the encoders count azimuth positive to the left.
    const double az = 30.0 * std::numbers::pi / 180.0, el = 20.0 * std::numbers::pi / 180.0;
    // The parameters count azimuth negative to the left, hence -30 in the rigs below. For this
    // direction y is about 0.470, z 0.342 and x 0.814, all positive, so they can be compared with
    // RMS ratios.
    const double y = std::sin(az) * std::cos(el), z = std::sin(el), x = std::cos(az) * std::cos(el);

    DirectPathRig ambix(IOutputFormat::Ambix1, -30.0f, 20.0f);
    const auto a = channelRms(*ambix.processor, 4); // ACN: W Y Z X, SN3D
    ASSERT_GT(a[0], 0.0);
    EXPECT_NEAR(a[1] / a[0], y, 1e-3);
    EXPECT_NEAR(a[2] / a[0], z, 1e-3);
    EXPECT_NEAR(a[3] / a[0], x, 1e-3);
    // At 1 m directLaw gives about 0.551, so W is expected at 0.54325 x 0.551 x 0.707, about
    // 0.212.
    EXPECT_NEAR(a[0], 0.54325 * directLaw(1.0) / std::sqrt(2.0), 1e-3) << "W carries the scaled source";

    DirectPathRig fuma(IOutputFormat::Fuma1, -30.0f, 20.0f);
    // The FuMa channels are divided by the W of the Ambix rig, because their own W is 3 dB lower
    // and would raise each ratio by the root of two.
    const auto f = channelRms(*fuma.processor, 4); // W X Y Z, W at -3 dB
    EXPECT_NEAR(f[0] / a[0], std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(f[1] / a[0], x, 1e-3);
    EXPECT_NEAR(f[2] / a[0], y, 1e-3);
    EXPECT_NEAR(f[3] / a[0], z, 1e-3);
}

TEST(SpatialProcessorFactory, SpeakerDirectPathPutsASourceOnItsSpeaker)
{
    // "5.1 ITU": L R C LFE Ls Rs at -30 30 0 - -110 110.
    const float angles[] = {-30.0f, 30.0f, 0.0f, 0.0f, -110.0f, 110.0f};
    // Index 3 is the LFE channel, which has no direction, so its angle is only a filler and it is
    // left out of the loop.
    for (std::size_t speaker : {0u, 1u, 2u, 4u, 5u}) {
        DirectPathRig rig(IOutputFormat::Format{27}, angles[speaker], 0.0f);
        const auto rms = channelRms(*rig.processor, rig.channels);
        double total = 0.0;
        for (double r : rms)
            total += r * r;
        // A share of the total energy is tested, so the result does not depend on distance or
        // overall level.
        EXPECT_GT(rms[speaker] * rms[speaker] / total, 0.999) << "speaker " << speaker;
        EXPECT_EQ(rms[3], 0.0) << "the LFE gain of -96 dB leaves the LFE channel silent";
    }
}

TEST(SpatialProcessorFactory, SpeakerReverbNeedsALayout)
{
    ParameterSet parameters;
    parameters.setOutputFormat(OutputFormat(IOutputFormat::Ambix1), false);
    // The filter is valid, with silent responses of one block, so the output format is the only
    // reason left to refuse.
    auto filter = std::make_unique<testing::FixedReverbFilter>(std::vector<float>(B, 0.0f),
                                                               std::vector<float>(B, 0.0f), B);
    std::unique_ptr<ISpatialProcessor> reverb;
    // Written as try and catch because the message is checked as well as the type; reaching the
    // line after the call means nothing was thrown.
    try {
        SpatialProcessorFactory().createSpeakerReverb(reverb, B, rate, parameters, std::move(filter));
        ADD_FAILURE() << "no layout, no loudspeaker reverb";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "unsupported format");
    }
}

} // namespace
} // namespace halvox::velk
