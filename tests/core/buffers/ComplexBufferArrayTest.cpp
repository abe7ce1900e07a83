/*
 * Pins down the memory layout of the multichannel spectra: one zeroed block aligned to 64 bytes,
 * in which channels follow each other with n + 1 bins each. The per-channel buffers are views into
 * that block and do not own it. A standalone buffer can own its data instead, and moving it must
 * hand over the pointer together with the duty to free it.
 */
#include "buffers/ComplexBufferArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

using namespace halvox::velk::fft;

TEST(ComplexBufferArray, ChannelsShareOneAlignedZeroedBlock)
{
    struct Case {
        std::uint64_t channels, n;
    };
    // The shapes include a single channel, a bin count of exactly 1024 and n = 0, which still
    // leaves one bin per channel.
    for (const Case c : {Case{2, 256}, Case{1, 1}, Case{3, 1023}, Case{16, 64}, Case{5, 0}}) {
        ComplexBufferArray a(c.channels, c.n);
        ASSERT_EQ(a.spans().size(), c.channels);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.block()) % 64, 0u) << c.channels << "x" << c.n;
        const auto* base = static_cast<const Complex*>(a.block());
        for (std::uint64_t ch = 0; ch < c.channels; ++ch) {
            const ComplexBuffer& s = a.spans()[ch];
            EXPECT_EQ(s.binCount, c.n + 1);
            // No padding goes between channels, so alignment holds for the block's start and not
            // for each channel: with n = 256, channel 1 begins 257 * 8 = 2056 bytes in, which is 8
            // past a multiple of 64.
            EXPECT_EQ(s.data, base + ch * (c.n + 1));
            EXPECT_FALSE(s.owns);
            for (std::uint64_t k = 0; k < s.binCount; ++k)
                ASSERT_EQ(s.data[k], Complex(0.0f, 0.0f));
        }
    }
}

TEST(ComplexBufferArray, BinsAreInterleavedRealFirst)
{
    ComplexBufferArray a(2, 256);
    static_assert(sizeof(Complex) == 8);
    a[1].data[3] = Complex(1.5f, -2.5f);
    const float* raw = reinterpret_cast<const float*>(a.block());
    // Channel 1 starts after 257 bins, so its bin 3 is complex number 260 of the block: the real
    // part is float 520 and the imaginary part float 521.
    EXPECT_EQ(raw[2 * (257 + 3)], 1.5f);
    EXPECT_EQ(raw[2 * (257 + 3) + 1], -2.5f);
    // Writing the last bin of channel 0 does not touch channel 1.
    a[0].data[256] = Complex(9.0f, 9.0f);
    EXPECT_EQ(a[1].data[0], Complex(0.0f, 0.0f));
}

TEST(ComplexBuffer, MovingHandsOverDataAndOwnership)
{
    auto* data = static_cast<Complex*>(alignedAllocZeroed(10 * sizeof(Complex)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 64, 0u);
    ComplexBuffer owner(10, data, true);
    ComplexBuffer moved(std::move(owner));
    EXPECT_EQ(moved.data, data);
    EXPECT_EQ(moved.binCount, 10u);
    EXPECT_TRUE(moved.owns);
    // The moved-from object is read on purpose: it must be null and non-owning, or both
    // destructors would free the same data.
    EXPECT_EQ(owner.data, nullptr);
    EXPECT_EQ(owner.binCount, 0u);
    EXPECT_FALSE(owner.owns);

    ComplexBuffer target;
    target = std::move(moved);
    EXPECT_EQ(target.data, data);
    EXPECT_TRUE(target.owns);
    EXPECT_FALSE(moved.owns);
    // target frees the data once; a double free would show under the sanitizer build.
}
