/*
 * Checks that a group of rings, one per channel, fills and drains in step. The tests push ramps
 * whose values tell channel and frame apart, pop into buffers of a chosen shape and compare whole
 * channels. They cover a source with fewer channels than rings, a target with fewer, a pop longer
 * than the queue and a push longer than the capacity.
 */
#include "engine/RingBufferSet.h"

#include <gtest/gtest.h>

#include <vector>

using halvox::velk::MultichannelBuffer;
using halvox::velk::RingBufferSet;

namespace {
// Channel c, frame i holds start + 100 c + i: with start 0, channel 2 frame 3 reads 203.
MultichannelBuffer ramp(std::uint64_t channels, std::uint64_t frames, float start)
{
    MultichannelBuffer b(channels, frames);
    for (std::uint64_t c = 0; c < channels; ++c)
        for (std::uint64_t i = 0; i < frames; ++i)
            b.getChannel(c)[i] = start + 100.0f * static_cast<float>(c) + static_cast<float>(i);
    return b;
}

std::vector<float> channel(const MultichannelBuffer& b, std::uint64_t c)
{
    return {b.getChannel(c), b.getChannel(c) + b.getNumFrames()};
}
} // namespace

TEST(RingBufferSet, RingsWithoutASourceChannelTakeZeros)
{
    RingBufferSet rings(2, 8);
    rings.push(ramp(1, 3, 1.0f), 3);
    // Prefilled with 150 to 152 in channel 1, so zeros there must come from the pop.
    MultichannelBuffer out = ramp(2, 3, 50.0f);
    rings.pop(out, 3);
    EXPECT_EQ(channel(out, 0), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(channel(out, 1), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(rings.size(), 0u);
}

TEST(RingBufferSet, PopDrainsEveryRingButWritesOnlyTheTargetsChannels)
{
    RingBufferSet rings(3, 8);
    rings.push(ramp(3, 4, 0.0f), 4);
    MultichannelBuffer one(1, 2);
    rings.pop(one, 2);
    EXPECT_EQ(channel(one, 0), (std::vector<float>{0, 1}));
    // The third ring moved on too: the next frames line up across channels.
    MultichannelBuffer all(3, 2);
    rings.pop(all, 2);
    EXPECT_EQ(channel(all, 0), (std::vector<float>{2, 3}));
    EXPECT_EQ(channel(all, 2), (std::vector<float>{202, 203}));
}

TEST(RingBufferSet, PopTakesNoMoreThanIsQueuedAndLeavesTheRestUnwritten)
{
    RingBufferSet rings(1, 8);
    rings.pushZeros(2);
    MultichannelBuffer out = ramp(1, 4, 9.0f);
    rings.pop(out, 4);
    EXPECT_EQ(channel(out, 0), (std::vector<float>{0, 0, 11, 12}));
}

TEST(RingBufferSet, AFullRingKeepsTheNewestSamples)
{
    RingBufferSet rings(1, 4);
    rings.push(ramp(1, 6, 1.0f), 6);
    EXPECT_EQ(rings.size(), 4u);
    MultichannelBuffer out(1, 4);
    rings.pop(out, 4);
    EXPECT_EQ(channel(out, 0), (std::vector<float>{3, 4, 5, 6}));
}
