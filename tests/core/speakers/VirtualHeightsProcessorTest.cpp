#include "formats/OutputFormat.h"
#include "formats/SpeakerLayouts.h"
#include "speakers/SpeakerFactory.h"
#include "speakers/SpeakerSetProcessorFactory.h"
#include "speakers/VirtualHeightsProcessor.h"

#include "support/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace halvox::velk {
namespace {

using testing::dB;
using testing::magnitudeAt;
using testing::magnitudeDbAt;

constexpr double rate = 48000.0;
constexpr std::uint64_t irLength = 8192;

std::unique_ptr<VirtualHeightsProcessor> makeHeights()
{
    const auto fs = static_cast<float>(rate);
    return std::make_unique<VirtualHeightsProcessor>(
        std::make_unique<VirtualHeightsProcessor::PeakFilter>(fs, 1000.0f, 0.77f, 0.0f),
        std::make_unique<VirtualHeightsProcessor::ShelfFilter>(fs, 1000.0f, 0.77f, 0.0f));
}

std::vector<float> impulseThrough(IVirtualHeightsProcessor& heights)
{
    std::vector<float> in(irLength, 0.0f), out(irLength, 0.0f);
    in[0] = 1.0f;
    heights.process(ChannelView{in.data(), in.size()}, ChannelView{out.data(), out.size()});
    return out;
}

// A virtual pole over a five-speaker ear-level ring; the pole's share sets its height.
struct Ring {
    explicit Ring(float poleElevation)
    {
        const SpeakerFactory factory;
        for (float az : {-30.0f, 0.0f, 30.0f, -110.0f, 110.0f}) {
            owned.push_back(factory.createSpeaker(SphericalPosition::fromPolar(0.0f, az, 1.5f), owned.size(), rate));
            speakers.push_back(owned.back().get());
        }
        pole = heights->addVirtualSpeaker(
            factory.createVirtualSpeaker({SphericalPosition::fromPolar(poleElevation, 0.0f, 1.5f), {}}, speakers));
    }

    std::unique_ptr<VirtualHeightsProcessor> heights = makeHeights();
    std::vector<std::unique_ptr<ISpeaker>> owned;
    std::vector<ISpeaker*> speakers;
    IVirtualSpeaker* pole = nullptr;
};

TEST(VirtualHeights, ThePolesShareShapesThePeakAndTheShelf)
{
    struct Case {
        float poleElevation;
        float share;
        double frequency;
        double expectedDb;
        double tolerance;
    };
    // The peak sits at 4 kHz (+7 dB per unit of height) toward the top and at 8.1 kHz
    // (-15 dB) toward the bottom; the 225 Hz shelf leans 2.3 dB the other way. Each filter
    // is measured where the other one is all but flat. An octave below each centre the
    // skirts tell the widths apart: with the two Qs swapped they would miss by 3 dB or more.
    const Case cases[] = {
        {90.0f, 1.0f, 4000.0, 7.0, 0.05},    {90.0f, 1.0f, 20.0, -2.3, 0.05},
        {90.0f, 0.5f, 4000.0, 3.5, 0.05},    {90.0f, 0.5f, 20.0, -1.15, 0.05},
        {-90.0f, 1.0f, 8100.0, -15.0, 0.05}, {-90.0f, 1.0f, 20.0, 2.3, 0.05},
        {-90.0f, 0.5f, 8100.0, -7.5, 0.05},  {-90.0f, 0.5f, 20.0, 1.15, 0.05},
        {90.0f, 1.0f, 2000.0, 4.55, 0.2},    {-90.0f, 1.0f, 4050.0, -5.83, 0.2},
    };
    for (const auto& c : cases) {
        Ring ring(c.poleElevation);
        ring.pole->addDirect(c.share);
        EXPECT_NEAR(ring.pole->getHeight(), c.poleElevation > 0 ? c.share : -c.share, 1e-6);
        ring.heights->update();
        const auto ir = impulseThrough(*ring.heights);
        EXPECT_NEAR(magnitudeDbAt(ir, c.frequency, rate), c.expectedDb, 0.05)
            << "pole " << c.poleElevation << ", share " << c.share << ", " << c.frequency << " Hz";
    }
}

TEST(VirtualHeights, WithoutHeightTheFeedPassesUnchanged)
{
    Ring ring(90.0f);
    ring.pole->addDirect(1.0f);
    ring.heights->update();
    ring.pole->resetShares();
    EXPECT_EQ(ring.pole->getHeight(), 0.0f);
    ring.heights->update();
    // A fresh processor state: flush what the coloured filters left behind first.
    std::vector<float> silence(irLength, 0.0f);
    ring.heights->process(ChannelView{silence.data(), silence.size()}, ChannelView{silence.data(), silence.size()});
    const auto ir = impulseThrough(*ring.heights);
    EXPECT_NEAR(ir[0], 1.0f, 1e-6);
    for (std::size_t i = 1; i < ir.size(); ++i)
        ASSERT_NEAR(ir[i], 0.0f, 1e-6) << i;
}

TEST(VirtualHeights, InputGainScalesTheFeedWithA5msRamp)
{
    Ring ring(90.0f);
    ring.heights->update();
    ring.heights->setInputGain(0.5f);
    std::vector<float> ones(480, 1.0f), out(480, 0.0f);
    ring.heights->process(ChannelView{ones.data(), ones.size()}, ChannelView{out.data(), out.size()});
    // (A DC level through the flat 225 Hz shelf carries a rounding of about 1e-5.)
    EXPECT_NEAR(out[0], 1.0f, 1e-4);
    EXPECT_NEAR(out[120], 1.0f - 0.5f * 120.0f / 239.0f, 1e-4);
    EXPECT_NEAR(out[238], 0.5f + 0.5f / 239.0f, 1e-4);
    EXPECT_NEAR(out[239], 0.5f, 1e-4);
    EXPECT_NEAR(out[479], 0.5f, 1e-4);
}

// The panned response of every channel to an impulse once the speaker gains have settled.
std::vector<std::vector<float>> pannedImpulse(std::int32_t format, float elevation)
{
    const OutputFormat f(format);
    std::unique_ptr<ISpatializer> s;
    SpeakerSetProcessorFactory().create(s, irLength, rate, &f);
    const auto channels = f.numChannels();
    s->setPosition({0.0f, elevation, true}, 1.0f, 0.0f);
    std::vector<float> in(irLength, 0.0f);
    MultichannelBuffer out(channels, irLength);
    s->process(ChannelView{in.data(), in.size()}, out); // the ramps settle on silence
    in[0] = 1.0f;
    out.clear();
    s->process(ChannelView{in.data(), in.size()}, out);
    std::vector<std::vector<float>> ir;
    for (std::uint64_t c = 0; c < channels; ++c)
        ir.emplace_back(out.getChannel(c), out.getChannel(c) + irLength);
    return ir;
}

TEST(VirtualHeights, ASourceAtAnEmptyPoleIsSpreadOverTheRingAndColoured)
{
    // Each ring speaker plays the filtered feed at its weight to the power 0.75, and the
    // weights of a full ring add up to 1: so (sum |H_c|^(4/3))^(3/4) is the filters' own
    // response, whatever the weights are.
    struct Case {
        std::int32_t format;
        float elevation;
        double frequency;
        double expectedDb;
    };
    const Case cases[] = {
        {27, 90.0f, 4000.0, 7.0},   {27, 90.0f, 20.0, -2.3}, {27, -90.0f, 8100.0, -15.0},
        {27, -90.0f, 20.0, 2.3},    {21, 90.0f, 4000.0, 7.0}, {31, -90.0f, 8100.0, -15.0},
        {68, 90.0f, 4000.0, 7.0},   {68, -90.0f, 8100.0, -15.0},
        // With height speakers above, only the bottom pole is virtual.
        {36, -90.0f, 8100.0, -15.0},
    };
    for (const auto& c : cases) {
        const auto ir = pannedImpulse(c.format, c.elevation);
        const auto* layout = findSpeakerLayout(c.format);
        double sum = 0.0;
        int sounding = 0;
        for (std::size_t ch = 0; ch < ir.size(); ++ch) {
            if (layout->speakers[ch].type != LayoutSpeaker::Regular)
                continue;
            const double m = magnitudeAt(ir[ch], c.frequency, rate);
            sum += std::pow(m, 4.0 / 3.0);
            const bool ring = layout->speakers[ch].position.getElevation() == 0.0f;
            if (m > 1e-3) {
                ++sounding;
                EXPECT_TRUE(ring) << "layout " << c.format << ": channel " << ch << " is not on the ring";
            }
        }
        EXPECT_NEAR(dB(std::pow(sum, 0.75)), c.expectedDb, 0.05)
            << "layout " << c.format << ", elevation " << c.elevation << ", " << c.frequency << " Hz";
        EXPECT_GE(sounding, 4) << "layout " << c.format;
    }
}

TEST(VirtualHeights, ASourceAtAPoleWithARealSpeakerIsNotColoured)
{
    // 10.0 has a speaker straight above: the source goes there and the feed stays flat.
    const auto ir = pannedImpulse(44, 90.0f);
    EXPECT_NEAR(magnitudeDbAt(ir[5], 4000.0, rate), 0.0, 1e-3);
    EXPECT_NEAR(magnitudeDbAt(ir[5], 20.0, rate), 0.0, 1e-3);
}

} // namespace
} // namespace halvox::velk
