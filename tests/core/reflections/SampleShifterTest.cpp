/*
 * Checks an in-place delay that moves the frames of every channel back by a settable count and
 * fills the front with zeros. The shift is a public field set before process, and one shifter
 * serves several buffers in turn, which must not leak into each other.
 */
#include "reflections/SampleShifter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halvox::velk;

namespace {
// Starts at 1 so that a zero can only be inserted silence, and adds 100 per channel so that
// mixed-up channels show.
void fillRamp(MultichannelBuffer& b)
{
    for (std::uint64_t c = 0; c < b.getNumChannels(); ++c)
        for (std::uint64_t i = 0; i < b.getNumFrames(); ++i)
            b.getChannel(c)[i] = static_cast<float>(1 + i + 100 * c);
}
} // namespace

TEST(SampleShifter, DelaysEveryChannelByTheShift)
{
    SampleShifter shifter(2, 16);
    for (std::uint64_t shift : {0u, 1u, 5u, 11u}) {
        MultichannelBuffer b(2, 12);
        fillRamp(b);
        shifter.shift = shift;
        shifter.process(b);
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t i = 0; i < 12; ++i) {
                // With shift 5, frame 7 of channel 1 must hold what was in frame 2: 1 + 2 + 100 =
                // 103.
                const float expected = i < shift ? 0.0f : static_cast<float>(1 + (i - shift) + 100 * c);
                EXPECT_EQ(b.getChannel(c)[i], expected) << "shift " << shift << " channel " << c << " frame " << i;
            }
    }
}

TEST(SampleShifter, ShiftBeyondTheBufferGivesSilence)
{
    SampleShifter shifter(2, 16);
    // 12 is the smallest shift that pushes out all 12 frames; 1000 also exceeds the shifter's own
    // size of 16.
    for (std::uint64_t shift : {12u, 13u, 1000u}) {
        MultichannelBuffer b(2, 12);
        fillRamp(b);
        shifter.shift = shift;
        shifter.process(b);
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t i = 0; i < 12; ++i)
                EXPECT_EQ(b.getChannel(c)[i], 0.0f);
    }
}

TEST(SampleShifter, RefusesBuffersLongerThanItsOwn)
{
    SampleShifter shifter(2, 16);
    MultichannelBuffer fits(2, 16);
    EXPECT_NO_THROW(shifter.process(fits));
    MultichannelBuffer tooLong(2, 17);
    // Caught by hand because the message is compared as well; 16 frames are accepted, 17 are
    // refused.
    try {
        shifter.process(tooLong);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Passed buffer is bigger than maxBufferSize");
    }
}
