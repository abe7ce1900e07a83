#include "support/ProcessorRig.h"
#include "support/ShippedProcessor.h"

#include "support/AllocationCounter.h"

#include "formats/OutputFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <malloc.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define HALVOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVOX_ASAN 1
#endif
#endif
#ifndef HALVOX_ASAN
#define HALVOX_ASAN 0
#endif
#if HALVOX_ASAN
// The sanitizer runtime's count of live heap bytes (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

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

namespace {

int threadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Heap bytes in use. Resident memory would not measure what engines hold: AddressSanitizer
// keeps freed blocks in its quarantine (256 MB by default) and malloc keeps freed pages.
long heapBytesInUse()
{
#if HALVOX_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

} // namespace

// Mended: structural changes while the host calls no process (a stopped transport, a user
// scrolling the room menu) piled up cross-faded engines, each with a thread waiting for a
// blend no one played: 30 room changes left 31 engines and 32 threads. The shipped engines
// now: at most the engine heard last and the newest one, and their disposal thread.
TEST(AudioThread, FiftyRoomChangesWithoutAudioKeepMemoryAndThreadsBounded)
{
    test::removeHeadRotationSegment();
    test::ShippedProcessor p(test::generatedDataFolder());
    p.setPlayConfigDetails(2, 16, 48000, 480);
    p.getParameterSet().setOutputFormat(velk::OutputFormat(velk::IOutputFormat::Ambix3), false);
    p.prepareToPlay(48000, 480);
    ASSERT_TRUE(p.getEngineReady().get());
    auto& room = *p.getValueTreeState().getParameter(p.getParameterIds().getVirtualAcousticsId());
    // One change first, so that the memory of one blend is in the baseline.
    room.setValueNotifyingHost(room.convertTo0to1(3.0f));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int threadsBefore = threadCount();
    const long memoryBefore = heapBytesInUse();
    int mostThreads = 0;
    for (int i = 0; i < 50; ++i) {
        room.setValueNotifyingHost(room.convertTo0to1(float(2 + i % 2 * 6))); // two halls in turn
        std::this_thread::sleep_for(std::chrono::milliseconds(40));           // several polls each
        mostThreads = std::max(mostThreads, threadCount() - threadsBefore);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(mostThreads, 2);
    EXPECT_LE(threadCount() - threadsBefore, 1);
    EXPECT_LT(heapBytesInUse() - memoryBefore, 64L << 20) << "bytes";

    // Audio again: one blend, and the output is finite and not silent.
    juce::AudioBuffer<float> block(16, 480);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int b = 0; b < 40; ++b) {
        for (int s = 0; s < 480; ++s)
            block.setSample(0, s, s == 0 ? 0.5f : 0.0f);
        for (int c = 1; c < 16; ++c)
            block.clear(c, 0, 480);
        p.processBlock(block, midi);
        for (int c = 0; c < 16; ++c)
            for (int s = 0; s < 480; ++s) {
                ASSERT_TRUE(std::isfinite(block.getSample(c, s)));
                energy += double(block.getSample(c, s)) * block.getSample(c, s);
            }
    }
    EXPECT_GT(energy, 0.0);
    p.releaseResources();
}
