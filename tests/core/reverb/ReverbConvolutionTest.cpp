// A room response in one convolution per channel: the same output as a direct convolution with
// the whole response, and a room-size change renewed a range of partitions per block, the head
// first.

#include "convolution/ConvolutionFactory.h"
#include "reverb/ReverbConvolution.h"
#include "support/AllocationCounter.h"

#include "reverb/ReverbFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace halvox::velk {
namespace {

using testing::CountingConvolutionFactory;
using testing::FixedReverbFilter;

constexpr double rate = 44100.0; // convolution gain 1
// Serves as block length and partition length, so a response of 200 partitions spans 3200 samples,
// and a partition further on means input one block older.
constexpr std::uint64_t B = 16;

// The seed makes the noise repeatable. Responses and inputs use different seeds so that they don't
// resemble each other.
std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = d(rng);
    return x;
}

// y = h * x, in double precision.
std::vector<double> convolve(const std::vector<float>& x, const std::vector<float>& h, double gain = 1.0)
{
    // The result is as long as x, so the tail after the input is dropped, and k <= n treats
    // everything before the first sample as silence: y[2] is h[0]x[2] + h[1]x[1] + h[2]x[0].
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (std::size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += gain * static_cast<double>(h[k]) * x[n - k];
    return y;
}

// Holds two different responses, one per channel. The left one ends 5 samples short of a full
// partition, so a partly filled last partition is covered too.
struct Rig {
    explicit Rig(std::uint64_t partitions, float roomSize = 100.0f)
        : left(noise(partitions * B - 5, 1)), right(noise(partitions * B, 2))
    {
        auto f = std::make_unique<FixedReverbFilter>(left, right, B);
        // Kept because f gives up the filter in the call below, which also needs a reference to
        // it; naming *f there would depend on the order in which the arguments are evaluated.
        filter = f.get();
        // Must be set before the convolution is built, since the first response is transformed
        // there. Size 100 then plays the response as it is, 80 at gain 0.8.
        filter->scaledByRoomSize = true;
        convolution = std::make_unique<ReverbConvolution>(
            std::move(f), reverbConvolutionMaker(convolutions, rate, B, *filter), B, roomSize);
    }

    // Runs x block by block at the room size of each block; returns both channels.
    std::vector<std::vector<float>> run(const std::vector<float>& x, const std::function<float(std::size_t)>& size)
    {
        std::vector<std::vector<float>> y(2);
        MultichannelBuffer out(2, B);
        std::vector<float> block(B);
        // x has to be a whole number of blocks long: a block starts as long as one sample is left,
        // and B samples are copied.
        for (std::size_t b = 0; b * B < x.size(); ++b) {
            std::copy(x.begin() + static_cast<std::ptrdiff_t>(b * B),
                      x.begin() + static_cast<std::ptrdiff_t>(b * B + B), block.begin());
            // Taken around update alone, so loadsPerBlock counts the renewals of that call. Update
            // comes before process, so a new size already affects the block it arrives with.
            const int loads = convolutions.loads;
            convolution->update(size(b));
            loadsPerBlock.push_back(convolutions.loads - loads);
            convolution->process({block.data(), B}, out);
            for (std::uint64_t c = 0; c < 2; ++c)
                y[c].insert(y[c].end(), out.getChannel(c), out.getChannel(c) + B);
        }
        return y;
    }

    // The convolution is built from the responses and the factory, so they are declared first and
    // destroyed after it.
    std::vector<float> left, right;
    CountingConvolutionFactory convolutions;
    FixedReverbFilter* filter = nullptr;
    std::unique_ptr<ReverbConvolution> convolution;
    std::vector<int> loadsPerBlock;
};

// Root of the error energy over the reference energy in [from, to): an output 1 % too loud gives
// 0.01. The reference must not be silent throughout that span, or the division is by zero.
double relativeError(const std::vector<float>& y, const std::vector<double>& reference, std::size_t from,
                     std::size_t to)
{
    double error = 0.0, energy = 0.0;
    for (std::size_t n = from; n < to; ++n) {
        error += (y[n] - reference[n]) * (y[n] - reference[n]);
        energy += reference[n] * reference[n];
    }
    return std::sqrt(error / energy);
}

TEST(ReverbConvolution, ShortResponsesAreRenewedWholeLongOnesARangeAtATime)
{
    EXPECT_EQ(Rig(1).convolution->getNumRanges(), 1u);
    EXPECT_EQ(Rig(64).convolution->getNumRanges(), 1u);
    // 21 ranges of 3 partitions cover 63, and a last, shorter one takes the remaining 2.
    EXPECT_EQ(Rig(65).convolution->getNumRanges(), 22u); // 3 partitions a block
    EXPECT_EQ(ReverbConvolution::renewalPartitionsFor(64), 64u);
    EXPECT_EQ(ReverbConvolution::renewalPartitionsFor(861), 11u);  // Warehouse at 192 kHz, B 1024
    EXPECT_EQ(ReverbConvolution::renewalPartitionsFor(1721), 15u); // at 48 kHz, B 128
}

TEST(ReverbConvolution, PlaysTheWholeResponseTransformedWhereItIsBuilt)
{
    for (const std::uint64_t partitions : {10u, 64u, 200u, 333u}) {
        Rig rig(partitions);
        // 20 blocks longer than the response, so that even the last partition gets to play.
        const auto x = noise((partitions + 20) * B, 3);
        const auto y = rig.run(x, [](std::size_t) { return 100.0f; });
        EXPECT_LT(relativeError(y[0], convolve(x, rig.left), 0, x.size()), 1e-5) << partitions << " partitions";
        EXPECT_LT(relativeError(y[1], convolve(x, rig.right), 0, x.size()), 1e-5) << partitions << " partitions";
        // Update is called with the size the rig was built for, 100, so there is nothing to renew.
        for (int loads : rig.loadsPerBlock)
            ASSERT_EQ(loads, 0) << "the response was transformed where the reverb was built";
    }
}

TEST(ReverbConvolution, AShortResponseIsRenewedInTheBlockOfTheChange)
{
    Rig rig(40);
    ASSERT_EQ(rig.convolution->getNumRanges(), 1u);
    const auto x = noise(100 * B, 6);
    const auto y = rig.run(x, [](std::size_t b) { return b < 50 ? 100.0f : 80.0f; });
    // One range for each of the two channels makes two loads, all in block 50.
    for (std::size_t b = 0; b < rig.loadsPerBlock.size(); ++b)
        ASSERT_EQ(rig.loadsPerBlock[b], b == 50 ? 2 : 0) << "block " << b;
    // From the block of the change on, both channels play the new response on new input.
    const auto left = convolve(x, rig.left, 0.8), right = convolve(x, rig.right, 0.8);
    // From block 90 on, the 40 partitions reach back no further than block 50, so no input from
    // before the change is left in the output.
    EXPECT_LT(relativeError(y[0], left, (50 + 40) * B, x.size()), 1e-5);
    EXPECT_LT(relativeError(y[1], right, (50 + 40) * B, x.size()), 1e-5);
}

// Output that only input from `from` on causes: the rig's filter follows the room size alone,
// so running the same room sizes without that input and subtracting leaves it.
std::vector<std::vector<float>> outputOfInputFrom(std::uint64_t partitions, const std::vector<float>& x, std::size_t from,
                                                  const std::function<float(std::size_t)>& size)
{
    std::vector<float> before = x;
    std::fill(before.begin() + static_cast<std::ptrdiff_t>(from), before.end(), 0.0f);
    // Two rigs, because a second run on the same one would start with the history and room size
    // left by the first.
    Rig all(partitions), old(partitions);
    auto y = all.run(x, size);
    const auto z = old.run(before, size);
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::size_t n = 0; n < y[c].size(); ++n)
            y[c][n] -= z[c][n];
    return y;
}

TEST(ReverbConvolution, ARoomSizeChangeRenewsTheHeadAtOnceAndTheRestRangeByRange)
{
    Rig rig(200);
    const std::uint64_t step = ReverbConvolution::renewalPartitionsFor(200);
    const std::uint64_t ranges = rig.convolution->getNumRanges();
    ASSERT_EQ(step, 5u);
    ASSERT_EQ(ranges, 40u);
    // Later than 200 blocks, so every partition already has input to play when the size changes.
    const std::size_t change = 300;
    const auto x = noise(600 * B, 4);
    const auto size = [&](std::size_t b) { return b < change ? 100.0f : 50.0f; };
    const auto y = rig.run(x, size);

    for (std::size_t b = 0; b < rig.loadsPerBlock.size(); ++b) {
        // The 40 ranges take blocks 300 to 339. Partition 12 lies in range 2 and is renewed in
        // block 302, well before input from block 300 reaches it in block 312.
        const bool renewing = b >= change && b < change + ranges;
        ASSERT_EQ(rig.loadsPerBlock[b], renewing ? 2 : 0) << "block " << b << ": one range of both channels";
    }
    // 200 partitions for each channel, 400 together: none is loaded twice for a single change.
    EXPECT_EQ(rig.convolutions.loadedPartitions, 2 * 200u) << "renewed once, range by range";
    EXPECT_TRUE(rig.convolution->isSettledAt(50.0f));

    // The input with everything before the change silenced, as a reference for what the new input
    // alone should cause.
    std::vector<float> fresh(x.size(), 0.0f);
    std::copy(x.begin() + static_cast<std::ptrdiff_t>(change * B), x.end(),
              fresh.begin() + static_cast<std::ptrdiff_t>(change * B));
    const auto y1 = outputOfInputFrom(200, x, change * B, size);
    for (std::uint64_t c = 0; c < 2; ++c) {
        const std::vector<float>& h = c == 0 ? rig.left : rig.right;
        EXPECT_LT(relativeError(y[c], convolve(x, h), (change - 40) * B, change * B), 1e-5) << "before, channel " << c;
        // Partition k meets input k blocks old and is renewed before that input reaches it: all
        // input from the change on plays the new response.
        EXPECT_LT(relativeError(y1[c], convolve(fresh, h, 0.5), change * B, x.size()), 1e-5)
            << "input from the change on, channel " << c;
        // Once the old input has left, all is new.
        EXPECT_LT(relativeError(y[c], convolve(x, h, 0.5), (change + 200) * B, x.size()), 1e-5);
    }
}

TEST(ReverbConvolution, ContinuousAutomationKeepsTheWalkMovingAndSettlesAfterIt)
{
    Rig rig(333);
    const std::uint64_t ranges = rig.convolution->getNumRanges();
    // Ten walks' worth of blocks with a moving size, then three with a fixed one, which leaves
    // ample time for the last walk to finish.
    const std::size_t moving = 10 * ranges, blocks = moving + 3 * ranges;
    const auto x = noise(blocks * B, 5);
    // The size differs from block to block, running from 50 to 99 and starting over, so a new
    // target arrives while earlier ranges are still being renewed.
    rig.run(x, [&](std::size_t b) { return b < moving ? 50.0f + static_cast<float>(b % 50) : 70.0f; });

    int total = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        ASSERT_LE(rig.loadsPerBlock[b], 2) << "never more than one range of both channels per block";
        total += rig.loadsPerBlock[b];
    }
    EXPECT_GE(total, 2 * static_cast<int>(moving)) << "a range renewed in every moving block";
    EXPECT_TRUE(rig.convolution->isSettledAt(70.0f)) << "after the last change every range caught up";
}

TEST(ReverbConvolution, RenewsAndConvolvesWithoutAllocating)
{
    Rig rig(333);
    // With a single range there would be no walk to observe, so the test insists on several.
    ASSERT_GT(rig.convolution->getNumRanges(), 1u);
    MultichannelBuffer out(2, B);
    std::vector<float> block(B, 0.5f);
    halvox::test::AllocationCounter counter;
    for (int b = 0; b < 20; ++b) {
        // A new size in each of the 20 blocks, 60 to 79, keeps renewals due while allocations are
        // counted.
        rig.convolution->update(60.0f + static_cast<float>(b));
        rig.convolution->process({block.data(), B}, out);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace halvox::velk
