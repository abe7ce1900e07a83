#include "support/ProcessorRig.h"
#include "support/ShippedProcessor.h"

#include "support/AllocationCounter.h"

#include "formats/OutputFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace halvox;

// Once prepared, the block path allocates nothing: wet, ramping, bypassed, and with host
// blocks longer than the prepared one, for every kind of output.
TEST(AudioThread, BlocksAllocateNothingOncePrepared)
{
    test::removeHeadRotationSegment();
    struct Case {
        velk::IOutputFormat::Format format;
        int inputs, outputs;
    };
    for (const Case c : {Case{velk::IOutputFormat::Binaural, 2, 2}, Case{velk::IOutputFormat::Stereo, 1, 2},
                         Case{velk::IOutputFormat::Ambix3, 2, 16}, Case{velk::IOutputFormat::Fuma1, 1, 4}}) {
        SCOPED_TRACE(int(c.format));
        test::ShippedProcessor p(test::generatedDataFolder());
        p.setPlayConfigDetails(c.inputs, c.outputs, 48000, 480);
        p.getParameterSet().setOutputFormat(velk::OutputFormat(c.format), false);
        p.prepareToPlay(48000, 480);
        ASSERT_TRUE(p.getEngineReady().get());

        const int channels = std::max(c.inputs, c.outputs);
        juce::AudioBuffer<float> block(channels, 480), longBlock(channels, 1500);
        juce::MidiBuffer midi;
        juce::Random noise(3);
        const auto fill = [&](juce::AudioBuffer<float>& b) {
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int s = 0; s < b.getNumSamples(); ++s)
                    b.setSample(ch, s, 0.1f * (noise.nextFloat() - 0.5f));
        };
        fill(block);
        p.processBlock(block, midi); // the first block may touch what prepare left cold

        std::uint64_t allocations = 0;
        {
            test::AllocationCounter counter;
            for (int i = 0; i < 20; ++i) {
                fill(block);
                p.processBlock(block, midi);
            }
            for (int i = 0; i < 10; ++i) {
                fill(block);
                p.processBlockBypassed(block, midi);
            }
            p.getParameterSet().setBypass(true, false);
            fill(longBlock);
            p.processBlock(longBlock, midi);
            p.getParameterSet().setBypass(false, false);
            for (int i = 0; i < 10; ++i) {
                fill(longBlock);
                p.processBlock(longBlock, midi);
            }
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u);
        p.releaseResources();
    }
}

// Host automation reaches the dispatch on the audio thread: matching an identifier, even
// one far down the dispatch order, allocates nothing.
TEST(AudioThread, AutomationDispatchAllocatesNothing)
{
    test::removeHeadRotationSegment();
    test::ShippedProcessor p(test::generatedDataFolder());
    const ParameterIds& ids = p.getParameterIds();
    const juce::String masterGain = ids.getMasterGainId(), directGain = ids.getDirectGainId(),
                       azimuth = ids.getAzimuthId(), lfeGain = ids.getLfeGainId();
    p.parameterChanged(masterGain, -1.0f);

    std::uint64_t allocations = 0;
    {
        test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            p.parameterChanged(masterGain, -float(i));
            p.parameterChanged(directGain, -float(i));
            p.parameterChanged(azimuth, float(i));
            p.parameterChanged(lfeGain, -float(i));
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

} // namespace
