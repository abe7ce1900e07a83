#include "support/ProcessorRig.h"
#include "support/ShippedProcessor.h"

#include "formats/OutputFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <memory>
#include <vector>

// Mended: one NaN from host automation broke an instance for good. The dispatch wrote it
// into the parameter set, a smoother latched it and the output stayed non-finite for 14
// parameters in third-order ambiX (and in binaural, bypass on or not), and JUCE's parameter
// kept it, so a state saved then lost the user's value. A value that is not finite changes
// nothing now, and the parameter gets its last finite value back.

namespace {

using namespace halvox;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Format {
    velk::IOutputFormat::Format format;
    int outputs;
};

void PrintTo(const Format& f, std::ostream* os) { *os << "format " << int(f.format) << ", " << f.outputs << " outputs"; }

std::unique_ptr<test::ShippedProcessor> prepared(const Format& f)
{
    auto p = std::make_unique<test::ShippedProcessor>(test::generatedDataFolder());
    p->setPlayConfigDetails(1, f.outputs, 48000, 480);
    p->getParameterSet().setOutputFormat(velk::OutputFormat(f.format), false);
    p->prepareToPlay(48000, 480);
    return p;
}

// Runs n blocks; the input is a short noise burst when burst is set, else silence. Returns
// every output sample, channel after channel per block.
std::vector<float> play(HalvoxAudioProcessor& p, int n, bool burst = false)
{
    std::vector<float> out;
    juce::Random noise(11);
    juce::MidiBuffer midi;
    const int channels = std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    for (int b = 0; b < n; ++b) {
        juce::AudioBuffer<float> buffer(channels, 480);
        buffer.clear();
        if (burst && b < 2)
            for (int s = 0; s < 480; ++s)
                buffer.setSample(0, s, 0.5f * (noise.nextFloat() - 0.5f));
        p.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + 480);
    }
    return out;
}

bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

juce::MemoryBlock stateOf(HalvoxAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation(m);
    return m;
}

bool isStructural(const juce::String& key)
{
    return key == "VirtualAcoustics" || key == "ReverbON" || key == "ReflectionON" || key == "PerformanceMode"
           || key == "RealTimeAuralization";
}

class NonFiniteAutomation : public testing::TestWithParam<Format> {
protected:
    void SetUp() override { test::removeHeadRotationSegment(); }
    void TearDown() override { test::removeHeadRotationSegment(); }
};

// Every host parameter set to NaN, +inf and -inf, then to a valid value: the output stays
// finite and, once the valid value has ramped in, matches an instance that only got the
// valid value; the states saved after the NaN and at the end hold the last finite values.
TEST_P(NonFiniteAutomation, ChangesNothingAndLeavesNoTrace)
{
    const Format f = GetParam();
    const std::size_t count = prepared(f)->getParameterKeys().size();
    ASSERT_EQ(count, 35u);
    for (std::size_t i = 0; i < count; ++i) {
        auto a = prepared(f), b = prepared(f);
        ASSERT_TRUE(a->getEngineReady().get());
        auto& pa = *a->getParameterKeys()[i].parameter;
        auto& pb = *b->getParameterKeys()[i].parameter;
        const juce::String key = a->getParameterKeys()[i].key;
        SCOPED_TRACE(key.toStdString());
        play(*a, 5);
        play(*b, 5);

        const float before = pa.getValue();
        pa.setValueNotifyingHost(nan);
        EXPECT_TRUE(allFinite(play(*a, 1)));
        // Saved right after the NaN: the value it had, and the parameter has it back.
        EXPECT_TRUE(stateOf(*a) == stateOf(*b));
        EXPECT_EQ(pa.getValue(), before);
        pa.setValueNotifyingHost(inf);
        EXPECT_TRUE(allFinite(play(*a, 1)));
        pa.setValueNotifyingHost(-inf);
        EXPECT_TRUE(allFinite(play(*a, 1)));
        play(*b, 3);

        const float valid = pa.isDiscrete() ? (before >= 0.5f ? 0.0f : 1.0f) : 0.37f;
        pa.setValueNotifyingHost(valid);
        pb.setValueNotifyingHost(valid);
        const auto settleA = play(*a, 60), settleB = play(*b, 60);
        EXPECT_TRUE(allFinite(settleA));
        EXPECT_TRUE(stateOf(*a) == stateOf(*b));
        const auto outA = play(*a, 20, true), outB = play(*b, 20, true);
        ASSERT_TRUE(allFinite(outA));
        // A structural change rebuilds the engine on the worker, in its own time: the sound
        // of the two instances then differs by when their blends ran.
        if (isStructural(key))
            continue;
        double error = 0.0, energy = 0.0;
        for (std::size_t t = 0; t < outB.size(); ++t) {
            const double d = double(outA[t]) - outB[t];
            error += d * d;
            energy += double(outB[t]) * outB[t];
        }
        EXPECT_LE(error, energy * 1e-8) << "energy " << energy;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, NonFiniteAutomation,
                         testing::Values(Format{velk::IOutputFormat::Binaural, 2},
                                         Format{velk::IOutputFormat::Ambix3, 16},
                                         Format{static_cast<velk::IOutputFormat::Format>(31), 8}),
                         [](const testing::TestParamInfo<Format>& info) {
                             return info.param.outputs == 2 ? std::string("binaural")
                                    : info.param.outputs == 16 ? std::string("ambiX3")
                                                               : std::string("7_1");
                         });

// What the host reads back: the message thread puts the last finite value back into the
// parameter and tells the host, with no state save needed.
TEST(NonFiniteAutomationHost, TheHostIsToldTheLastFiniteValue)
{
    test::removeHeadRotationSegment();
    test::ShippedProcessor p(test::generatedDataFolder());
    struct Told : juce::AudioProcessorListener {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            values.emplace_back(index, value);
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> values;
    } told;
    p.addListener(&told);
    auto& gain = *p.getValueTreeState().getParameter(p.getParameterIds().getMasterGainId());
    gain.setValueNotifyingHost(0.25f);
    told.values.clear();
    gain.setValueNotifyingHost(nan);
    for (int i = 0; i < 200 && gain.getValue() != 0.25f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(gain.getValue(), 0.25f);
    ASSERT_FALSE(told.values.empty());
    EXPECT_EQ(told.values.back(), std::make_pair(gain.getParameterIndex(), 0.25f));
    EXPECT_EQ(p.getParameterSet().getMasterGain(), gain.convertFrom0to1(0.25f));
    p.removeListener(&told);
}

} // namespace
