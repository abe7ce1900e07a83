#include "buffers/MultichannelBuffer.h"

#include <gtest/gtest.h>

using halvox::velk::MultichannelBuffer;

TEST(MultichannelBuffer, OwningBufferIsZeroedAndContiguous)
{
    MultichannelBuffer b(3, 5);
    ASSERT_EQ(b.getNumChannels(), 3u);
    ASSERT_EQ(b.getNumFrames(), 5u);
    for (std::uint64_t c = 0; c < 3; ++c) {
        EXPECT_EQ(b.getChannel(c), b.getChannel(0) + c * 5);
        for (std::uint64_t i = 0; i < 5; ++i)
            EXPECT_EQ(b.getChannel(c)[i], 0.0f);
    }
}
