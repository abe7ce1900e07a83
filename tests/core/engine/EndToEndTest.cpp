// The audio core end to end, from the generated data files to the host's output channels,
// measured on what comes out: interaural time and level differences, Ambisonic channel ratios,
// loudspeaker energy, and the reverb tail with its distance law.

#include "data/FileReader.h"
#include "data/IrFile.h"
#include "reverb/ReverbDistanceGain.h"
#include "reverb/ReverbImpulseResponse.h"

#include "engine/EndToEndRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace halvox::velk {
namespace {

using testing::Channels;
using testing::EndToEndRig;
using testing::energy;
using testing::rms;

// Past the engine's 100 ms fade-in at every rate.
std::size_t settled(double rate) { return static_cast<std::size_t>(0.15 * rate); }

struct RateCase {
    double rate;
    std::uint64_t hostBlock;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.rate << " Hz, host block " << c.hostBlock; }

class EngineBinaural : public ::testing::TestWithParam<RateCase> {};

// The lag (in samples) by which b follows a, from the peak of their cross-correlation.
int lagOf(const std::vector<float>& a, const std::vector<float>& b, std::size_t from, std::size_t to, int maxLag)
{
    int best = 0;
    double bestValue = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0.0;
        for (std::size_t n = from; n < to; ++n) {
            const auto m = static_cast<std::ptrdiff_t>(n) + lag;
            if (m >= 0 && static_cast<std::size_t>(m) < b.size())
                sum += static_cast<double>(a[n]) * b[static_cast<std::size_t>(m)];
        }
        if (sum > bestValue) {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}

TEST_P(EngineBinaural, ImpulseFromTheRightReachesTheRightEarFirstAndLouder)
{
    REQUIRE_DATA();
    const RateCase c = GetParam();
    EndToEndRig rig;
    rig.parameters.setRoomType(VirtualAcoustics::DirectSignal, false);
    rig.parameters.setAzimuth(90.0f, false);
    rig.parameters.setDistance(1.0f, false);

    const std::size_t at = settled(c.rate);
    const auto frames = at + static_cast<std::size_t>(0.05 * c.rate);
    const Channels out = rig.render({testing::impulseAt(at, frames)}, c.rate, c.hostBlock);
    ASSERT_EQ(out.size(), 2u);
    const auto& left = out[0];
    const auto& right = out[1];

    const double leftEnergy = energy(left, at, frames), rightEnergy = energy(right, at, frames);
    ASSERT_GT(rightEnergy, 0.0);
    EXPECT_GT(10.0 * std::log10(rightEnergy / leftEnergy), 6.0) << "interaural level difference in dB";
    // At the upsampled rates the band limit of the convolutions rings a little ahead.
    EXPECT_LT(energy(right, 0, at), 1e-5 * rightEnergy) << "nothing before the impulse";

    const int maxLag = static_cast<int>(0.0015 * c.rate);
    const int lag = lagOf(right, left, at, frames, maxLag);
    const double itdMs = 1000.0 * lag / c.rate;
    EXPECT_GT(itdMs, 0.5) << "the left ear hears it later";
    EXPECT_LT(itdMs, 0.8);
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineBinaural,
                         ::testing::Values(RateCase{48000, 480}, RateCase{44100, 64}, RateCase{24000, 100},
                                           RateCase{96000, 1024}, RateCase{192000, 512}));

// The root-mean-square level of every channel over a steady tone from one direction.
std::vector<double> channelLevels(EndToEndRig& rig, double rate, std::uint64_t hostBlock)
{
    const std::size_t from = settled(rate), frames = from + static_cast<std::size_t>(0.1 * rate);
    const Channels out = rig.render({testing::toneBurst(500.0, rate, 0, frames, frames)}, rate, hostBlock);
    std::vector<double> levels;
    for (const auto& channel : out)
        levels.push_back(rms(channel, from, frames));
    return levels;
}

TEST(EngineAmbisonic, FirstOrderAmbixCarriesTheEncodersRatios)
{
    REQUIRE_DATA();
    EndToEndRig rig;
    rig.parameters.setRoomType(VirtualAcoustics::DirectSignal, false);
    rig.parameters.setOutputFormat(OutputFormat(IOutputFormat::Ambix1), false);
    rig.parameters.setAzimuth(-60.0f, false); // to the left
    rig.parameters.setElevation(25.0f, false);
    const auto levels = channelLevels(rig, 48000, 256);
    ASSERT_EQ(levels.size(), 4u);

    // ACN order W Y Z X with SN3D weights; the encoding azimuth counts positive to the left.
    const double az = 60.0 * std::numbers::pi / 180.0, el = 25.0 * std::numbers::pi / 180.0;
    ASSERT_GT(levels[0], 1e-3);
    EXPECT_NEAR(levels[1] / levels[0], std::sin(az) * std::cos(el), 2e-3) << "Y";
    EXPECT_NEAR(levels[2] / levels[0], std::sin(el), 2e-3) << "Z";
    EXPECT_NEAR(levels[3] / levels[0], std::cos(az) * std::cos(el), 2e-3) << "X";
}

TEST(EngineSpeakers, SourceAtASpeakersAngleIsPlayedByThatSpeaker)
{
    REQUIRE_DATA();
    // "5.1 ITU": L R C LFE Ls Rs.
    const std::pair<float, std::size_t> speakers[] = {{-30.0f, 0}, {30.0f, 1}, {0.0f, 2}, {-110.0f, 4}, {110.0f, 5}};
    for (const auto& [azimuth, channel] : speakers) {
        EndToEndRig rig;
        rig.parameters.setRoomType(VirtualAcoustics::DirectSignal, false);
        rig.parameters.setOutputFormat(OutputFormat(IOutputFormat::Format{27}), false);
        rig.parameters.setAzimuth(azimuth, false);
        const auto levels = channelLevels(rig, 48000, 512);
        ASSERT_EQ(levels.size(), 6u);
        double total = 0.0;
        for (double l : levels)
            total += l * l;
        EXPECT_GT(levels[channel] * levels[channel] / total, 0.999) << "azimuth " << azimuth;
    }
}

struct TailCase {
    IOutputFormat::Format format;
    const char* name;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class EngineReverbTail : public ::testing::TestWithParam<TailCase> {};

// A short tone burst in "Small Room" without reflections: what follows the direct sound is the
// reverb tail alone. The air absorption of the distances compared here changes a 1 kHz tone by
// well under 0.1 dB, so the tail levels follow the reverb's distance law.
TEST_P(EngineReverbTail, TailDecaysAndFollowsTheDistanceLaw)
{
    REQUIRE_DATA();
    constexpr double rate = 48000;
    const std::size_t at = settled(rate), burst = 960;
    const std::size_t tailFrom = at + burst + 480, window = 2400;
    const std::size_t frames = at + static_cast<std::size_t>(0.5 * rate);

    const auto tail = [&](float distance) {
        EndToEndRig rig;
        rig.parameters.setOutputFormat(OutputFormat(GetParam().format), false);
        rig.parameters.setRoomType(VirtualAcoustics::SmallRoom, false);
        rig.parameters.setReflectionsEnabled(false, false);
        rig.parameters.setDistance(distance, false);
        const Channels out = rig.render({testing::toneBurst(1000.0, rate, at, burst, frames)}, rate, 256);
        std::vector<double> windows;
        for (std::size_t from = tailFrom; from + window <= frames; from += window) {
            double e = 0.0;
            for (const auto& channel : out)
                e += energy(channel, from, from + window);
            windows.push_back(e);
        }
        return windows;
    };

    const auto near = tail(5.0f);
    ASSERT_GT(near.size(), 6u);
    ASSERT_GT(near[0], 1e-6) << "the room answers";
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_LT(near[i], near[i - 1]) << "window " << i;
    EXPECT_LT(near[5], near[0] * 0.1) << "by more than 10 dB over 250 ms";

    const auto levelRatio = [&](const std::vector<double>& far) { return std::sqrt(far[1] / near[1]); };
    EXPECT_NEAR(levelRatio(tail(15.0f)), reverbDistanceGain(15.0f, 1.0f), 0.02) << "15 m: 1";
    EXPECT_NEAR(levelRatio(tail(25.0f)), reverbDistanceGain(25.0f, 1.0f), 0.02) << "25 m: 0.43";
    EXPECT_LT(levelRatio(tail(40.0f)), 1e-4) << "40 m: silent";
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineReverbTail,
                         ::testing::Values(TailCase{IOutputFormat::Binaural, "binaural"},
                                           TailCase{IOutputFormat::Ambix2, "ambiX 2"},
                                           TailCase{IOutputFormat::Fuma1, "FuMa 1"},
                                           TailCase{IOutputFormat::Format{40}, "7.1.4"}),
                         [](const auto& info) { return std::to_string(info.index); });

// The car rooms' responses are shorter than 4096 frames at 24 kHz and with small blocks at
// 44.1 kHz; they play like every other room.
TEST(EngineReverbTail, ShortCarResponsesAreHeard)
{
    REQUIRE_DATA();
    for (const RateCase c : {RateCase{24000, 256}, RateCase{44100, 128}}) {
        for (const auto room : {VirtualAcoustics::Car1, VirtualAcoustics::Car2}) {
            EndToEndRig rig;
            rig.parameters.setRoomType(room, false);
            rig.parameters.setReflectionsEnabled(false, false);
            const std::size_t at = settled(c.rate), frames = at + static_cast<std::size_t>(0.2 * c.rate);
            const Channels out = rig.render({testing::impulseAt(at, frames)}, c.rate, c.hostBlock);
            const std::size_t after = at + static_cast<std::size_t>(0.01 * c.rate);
            EXPECT_GT(energy(out[0], after, frames), 1e-9) << "room " << room << " at " << c.rate;
        }
    }
}

// Every room's response at every rate, read from the generated files: its length follows from
// the 48 kHz length, and its partitions cover it at every block size.
TEST(EngineRoomResponses, EveryRoomAtEveryRateHasItsLength)
{
    REQUIRE_DATA();
    const std::string folder = testing::testDataFolder();
    FileReader reader;
    for (const double rate : {24000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        std::unique_ptr<IIrFile> file;
        IrFileFactory().create(file, rate, "/HVXdata51", folder);
        const auto fileRate = file->getFileSampleRate();
        const auto q = static_cast<std::uint64_t>(rate) / static_cast<std::uint64_t>(fileRate);
        for (int t = VirtualAcoustics::ConcertHall1; t <= VirtualAcoustics::StringPlate; ++t) {
            const auto type = static_cast<VirtualAcoustics::Type>(t);
            const std::uint64_t blockSize = t % 2 ? 64 : 2048;
            const ReverbFilter filter(rate, blockSize, std::make_unique<ReverbImpulseResponse>(reader), folder, type,
                                      FixedRampProcessorFactory());
            const std::uint64_t frames = reverbResponseFramesAt(type, fileRate) * q;
            ASSERT_EQ(filter.getNumFrames(), frames) << "room " << t << " at " << rate;
            ASSERT_EQ(filter.getNumPartitions(), (frames + blockSize - 1) / blockSize);
            ASSERT_EQ(filter.getUpsamplingFactor(), static_cast<std::int32_t>(q));
        }
    }
}

} // namespace
} // namespace halvox::velk
