/*
 * Exercises the sample buffer in its two modes: owning, where it allocates one zeroed contiguous
 * block, and borrowed, where it works directly on the host's channel pointers. The mode decides
 * what resizing, releasing and destruction may do: an owning buffer reallocates and frees, a
 * borrowed one refuses to resize and leaves host memory alone. The rest covers mixing buffers of
 * different shapes, channel views, and the state left behind by releasing or moving.
 */
#include "buffers/MultichannelBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

using halvox::velk::ChannelView;
using halvox::velk::MultichannelBuffer;

namespace {
// Gives each sample its own value while a channel has at most 100 frames, so a sample copied from
// the wrong place shows up. Channel 1, frame 2 with base 1 becomes 103. The values are small whole
// numbers and stay exact in float.
void fill(MultichannelBuffer& b, float base)
{
    for (std::uint64_t c = 0; c < b.getNumChannels(); ++c)
        for (std::uint64_t i = 0; i < b.getNumFrames(); ++i)
            b.getChannel(c)[i] = base + float(c * 100 + i);
}

// Also true for a buffer without channels or frames, so the tests check the shape separately.
bool allZero(const MultichannelBuffer& b)
{
    for (std::uint64_t c = 0; c < b.getNumChannels(); ++c)
        for (std::uint64_t i = 0; i < b.getNumFrames(); ++i)
            if (b.getChannel(c)[i] != 0.0f)
                return false;
    return true;
}
} // namespace

TEST(MultichannelBuffer, OwningBufferIsZeroedAndContiguous)
{
    MultichannelBuffer b(3, 5);
    ASSERT_EQ(b.getNumChannels(), 3u);
    ASSERT_EQ(b.getNumFrames(), 5u);
    EXPECT_FALSE(b.isBorrowed());
    for (std::uint64_t c = 0; c < 3; ++c) {
        // Channel c starts c * 5 samples after channel 0, with no gap between channels.
        EXPECT_EQ(b.getChannel(c), b.getChannel(0) + c * 5);
        for (std::uint64_t i = 0; i < 5; ++i)
            EXPECT_EQ(b.getChannel(c)[i], 0.0f);
    }
}

TEST(MultichannelBuffer, EmptyShapesHaveNoChannelPointers)
{
    MultichannelBuffer none(0, 16);
    EXPECT_EQ(none.getChannels(), nullptr);

    MultichannelBuffer noFrames(2, 0);
    // With channels but no frames the pointer table exists and its entries are null, whereas zero
    // channels leave no table at all.
    ASSERT_NE(noFrames.getChannels(), nullptr);
    EXPECT_EQ(noFrames.getChannel(0), nullptr);
    EXPECT_EQ(noFrames.getChannel(1), nullptr);
}

TEST(MultichannelBuffer, BorrowingBufferWritesThroughToTheHostAndFreesNothing)
{
    std::array<float, 4> left{}, right{};
    std::array<float*, 2> host{left.data(), right.data()};
    {
        auto b = MultichannelBuffer::borrow(host.data(), 2, 4);
        EXPECT_TRUE(b.isBorrowed());
        // The buffer uses the host's own pointer table, not a copy of it, so that table has to
        // outlive the buffer.
        EXPECT_EQ(b.getChannels(), host.data());
        b.getChannel(1)[3] = 7.0f;
        // Releasing has no effect on borrowed storage: the pointers and the shape stay as they
        // were.
        b.releaseStorage();
        EXPECT_EQ(b.getChannels(), host.data());
        EXPECT_EQ(b.getNumChannels(), 2u);
    } // destruction must leave the host memory alone (ASan would see a bad free)
    EXPECT_EQ(right[3], 7.0f);
    EXPECT_EQ(host[0], left.data());
}

TEST(MultichannelBuffer, InputAndOutputMayAliasTheSameHostChannels)
{
    std::array<float, 3> data{1, 2, 3};
    std::array<float*, 1> host{data.data()};
    auto in = MultichannelBuffer::borrow(host.data(), 1, 3);
    auto out = MultichannelBuffer::borrow(host.data(), 1, 3);
    // Both buffers read and write the same three samples, so adding doubles each one. This works
    // because a sample is read before its own sum is written.
    out.add(in);
    EXPECT_EQ(data, (std::array<float, 3>{2, 4, 6}));
}

TEST(MultichannelBuffer, SetSizeOnABorrowedBufferThrowsAndChangesNothing)
{
    std::array<float, 4> samples{1, 2, 3, 4};
    std::array<float*, 1> host{samples.data()};
    auto b = MultichannelBuffer::borrow(host.data(), 1, 4);
    try {
        // The check has to come before any change to the buffer, since the shape, the pointers and
        // the samples are all compared afterwards.
        b.setSize(2, 8);
        FAIL() << "setSize on a borrowed buffer did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "setSize can be used only for internally allocated memory");
    }
    EXPECT_TRUE(b.isBorrowed());
    EXPECT_EQ(b.getNumChannels(), 1u);
    EXPECT_EQ(b.getNumFrames(), 4u);
    EXPECT_EQ(b.getChannels(), host.data());
    EXPECT_EQ(samples, (std::array<float, 4>{1, 2, 3, 4}));
}

TEST(MultichannelBuffer, SetSizeReallocatesZeroedStorage)
{
    MultichannelBuffer b(2, 4);
    fill(b, 1.0f);
    b.setSize(3, 6);
    EXPECT_EQ(b.getNumChannels(), 3u);
    EXPECT_EQ(b.getNumFrames(), 6u);
    EXPECT_TRUE(allZero(b));
    for (std::uint64_t c = 0; c < 3; ++c)
        EXPECT_EQ(b.getChannel(c), b.getChannel(0) + c * 6);

    // The same size again still drops the samples.
    fill(b, 1.0f);
    // Keeping the block when the shape is unchanged would be fine only if it were cleared as well.
    b.setSize(3, 6);
    EXPECT_TRUE(allZero(b));

    b.setSize(0, 0);
    EXPECT_EQ(b.getChannels(), nullptr);
    EXPECT_EQ(b.getChannelView(0).data, nullptr);
}

TEST(MultichannelBuffer, AddCoversOnlyTheCommonChannelsAndFrames)
{
    MultichannelBuffer small(2, 3);
    fill(small, 1.0f);
    MultichannelBuffer big(4, 5);
    fill(big, 1000.0f);
    big.add(small);
    for (std::uint64_t c = 0; c < 4; ++c)
        for (std::uint64_t i = 0; i < 5; ++i) {
            // Inside the common area both fills add up: channel 1, frame 2 gives 1102 + 103 =
            // 1205. Outside it the sample keeps its own fill.
            float expected = 1000.0f + float(c * 100 + i);
            if (c < 2 && i < 3)
                expected += 1.0f + float(c * 100 + i);
            EXPECT_EQ(big.getChannel(c)[i], expected) << c << "/" << i;
        }

    // The other way round: the shorter, narrower buffer takes what fits.
    MultichannelBuffer target(2, 3);
    // The target starts at zero, so adding leaves an exact copy of the part that fits.
    target.add(big);
    EXPECT_EQ(target.getChannel(1)[2], big.getChannel(1)[2]);

    MultichannelBuffer noFrames(2, 0);
    big.add(noFrames);
    noFrames.add(big);
    // 1000 from its own fill plus 1 from the first add; the two calls with an empty buffer must
    // not change it.
    EXPECT_EQ(big.getChannel(0)[0], 1001.0f);
}

TEST(MultichannelBuffer, ChannelViews)
{
    MultichannelBuffer one(1, 8);
    const ChannelView v0 = one.getChannelView(0);
    EXPECT_EQ(v0.data, one.getChannel(0));
    EXPECT_EQ(v0.frames, 8u);

    // A channel index past the end gives an empty view instead of reading beyond the pointer
    // table.
    const ChannelView missing = one.getChannelView(1);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.frames, 0u);
    EXPECT_TRUE(missing.empty());

    MultichannelBuffer noFrames(3, 0);
    for (std::uint64_t c = 0; c < 3; ++c) {
        EXPECT_EQ(noFrames.getChannelView(c).data, nullptr);
        EXPECT_EQ(noFrames.getChannelView(c).frames, 0u);
    }
}

TEST(MultichannelBuffer, ReleaseStorageLeavesAnEmptyBuffer)
{
    MultichannelBuffer b(2, 4);
    b.releaseStorage();
    EXPECT_EQ(b.getNumChannels(), 0u);
    EXPECT_EQ(b.getNumFrames(), 0u);
    EXPECT_EQ(b.getChannels(), nullptr);
    EXPECT_TRUE(b.getChannelView(0).empty());

    MultichannelBuffer other(2, 4);
    fill(other, 1.0f);
    b.add(other); // nothing to add into, and nothing to crash on
    other.add(b);
    EXPECT_EQ(other.getChannel(1)[3], 1.0f + 103.0f);

    // A released buffer remains an owning one, so it can be given a new size and used again.
    b.setSize(1, 2);
    EXPECT_EQ(b.getNumFrames(), 2u);
    EXPECT_TRUE(allZero(b));
}

TEST(MultichannelBuffer, MovingKeepsTheChannelPointersValid)
{
    MultichannelBuffer a(2, 4);
    fill(a, 1.0f);
    float* const* pointers = a.getChannels();
    MultichannelBuffer b(std::move(a));
    // The pointer table itself moves, not just the samples, so pointers obtained before the move
    // stay usable through the new buffer.
    EXPECT_EQ(b.getChannels(), pointers);
    EXPECT_EQ(b.getChannel(1)[2], 1.0f + 102.0f);
    EXPECT_EQ(a.getNumChannels(), 0u);
    EXPECT_EQ(a.getChannels(), nullptr);

    std::array<float, 2> samples{};
    std::array<float*, 1> host{samples.data()};
    MultichannelBuffer c(3, 3);
    // Assigning replaces the mode along with the storage: the owning buffer becomes a borrowed
    // one, and the next assignment turns it back.
    c = MultichannelBuffer::borrow(host.data(), 1, 2);
    EXPECT_TRUE(c.isBorrowed());
    EXPECT_EQ(c.getChannels(), host.data());
    EXPECT_THROW(c.setSize(1, 1), std::runtime_error);

    c = std::move(b);
    EXPECT_FALSE(c.isBorrowed());
    EXPECT_EQ(c.getChannel(1)[2], 1.0f + 102.0f);
    c.setSize(1, 1); // owning again
}
