// A long room response in segments: the same output as one convolution with the whole
// response, and a room-size change renewed a segment per block, the head first.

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
constexpr std::uint64_t B = 16;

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
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (std::size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += gain * static_cast<double>(h[k]) * x[n - k];
    return y;
}

struct Rig {
    explicit Rig(std::uint64_t partitions, float roomSize = 100.0f)
        : left(noise(partitions * B - 5, 1)), right(noise(partitions * B, 2))
    {
        auto f = std::make_unique<FixedReverbFilter>(left, right, B);
        filter = f.get();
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
        for (std::size_t b = 0; b * B < x.size(); ++b) {
            std::copy(x.begin() + static_cast<std::ptrdiff_t>(b * B),
                      x.begin() + static_cast<std::ptrdiff_t>(b * B + B), block.begin());
            const int loads = convolutions.loads;
            convolution->update(size(b));
            loadsPerBlock.push_back(convolutions.loads - loads);
            convolution->process({block.data(), B}, out);
            for (std::uint64_t c = 0; c < 2; ++c)
                y[c].insert(y[c].end(), out.getChannel(c), out.getChannel(c) + B);
        }
        return y;
    }

    std::vector<float> left, right;
    CountingConvolutionFactory convolutions;
    FixedReverbFilter* filter = nullptr;
    std::unique_ptr<ReverbConvolution> convolution;
    std::vector<int> loadsPerBlock;
};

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

TEST(ReverbConvolution, ShortResponsesAreOneSegment)
{
    EXPECT_EQ(Rig(1).convolution->getNumSegments(), 1u);
    EXPECT_EQ(Rig(64).convolution->getNumSegments(), 1u);
    EXPECT_EQ(Rig(65).convolution->getNumSegments(), 2u);
    EXPECT_EQ(ReverbConvolution::segmentPartitionsFor(1721), 64u);   // Warehouse at 48 kHz, B 128
    EXPECT_EQ(ReverbConvolution::segmentPartitionsFor(110123), 470u); // the same at B 2
}

TEST(ReverbConvolution, SegmentsTogetherPlayTheWholeResponse)
{
    for (const std::uint64_t partitions : {10u, 64u, 200u, 333u}) {
        Rig rig(partitions);
        const auto x = noise((partitions + 20) * B, 3);
        const auto y = rig.run(x, [](std::size_t) { return 100.0f; });
        EXPECT_LT(relativeError(y[0], convolve(x, rig.left), 0, x.size()), 1e-5) << partitions << " partitions";
        EXPECT_LT(relativeError(y[1], convolve(x, rig.right), 0, x.size()), 1e-5) << partitions << " partitions";
        for (int loads : rig.loadsPerBlock)
            ASSERT_EQ(loads, 0) << "the response was transformed where the reverb was built";
    }
}

TEST(ReverbConvolution, AShortResponseIsRenewedInTheBlockOfTheChange)
{
    Rig rig(40);
    ASSERT_EQ(rig.convolution->getNumSegments(), 1u);
    const auto x = noise(100 * B, 6);
    const auto y = rig.run(x, [](std::size_t b) { return b < 50 ? 100.0f : 80.0f; });
    for (std::size_t b = 0; b < rig.loadsPerBlock.size(); ++b)
        ASSERT_EQ(rig.loadsPerBlock[b], b == 50 ? 2 : 0) << "block " << b;
    // From the block of the change on, both channels play the new response on new input.
    const auto left = convolve(x, rig.left, 0.8), right = convolve(x, rig.right, 0.8);
    EXPECT_LT(relativeError(y[0], left, (50 + 40) * B, x.size()), 1e-5);
    EXPECT_LT(relativeError(y[1], right, (50 + 40) * B, x.size()), 1e-5);
}

TEST(ReverbConvolution, ARoomSizeChangeRenewsTheHeadAtOnceAndTheRestSegmentBySegment)
{
    Rig rig(200);
    const std::uint64_t segments = rig.convolution->getNumSegments();
    ASSERT_EQ(segments, 4u);
    const std::size_t change = 300;
    const auto x = noise(600 * B, 4);
    const auto y = rig.run(x, [&](std::size_t b) { return b < change ? 100.0f : 50.0f; });

    for (std::size_t b = 0; b < rig.loadsPerBlock.size(); ++b) {
        const bool renewing = b >= change && b < change + 2 * segments;
        ASSERT_EQ(rig.loadsPerBlock[b], renewing ? 1 : 0) << "block " << b << ": one channel of one segment";
    }
    EXPECT_TRUE(rig.convolution->isSettledAt(50.0f));

    // The head plays the new response from the block of the change on: the first 50 partitions
    // of the response reach the output before any later segment does.
    const auto before = convolve(x, rig.left);
    const auto after = convolve(x, rig.left, 0.5);
    const std::size_t at = change * B;
    EXPECT_LT(relativeError(y[0], before, at - 40 * B, at), 1e-5);
    const std::vector<float> head(rig.left.begin(), rig.left.begin() + 50 * B);
    std::vector<double> mixed = convolve(x, head, 0.5);
    const std::vector<float> rest = [&] {
        std::vector<float> r(rig.left.size(), 0.0f);
        std::copy(rig.left.begin() + 50 * B, rig.left.end(), r.begin() + 50 * B);
        return r;
    }();
    const auto restOld = convolve(x, rest);
    for (std::size_t n = 0; n < mixed.size(); ++n)
        mixed[n] += restOld[n];
    EXPECT_LT(relativeError(y[0], mixed, at, at + B), 1e-5) << "the block of the change";
    // Once every segment is renewed and the old input has left the longest delay, all is new.
    EXPECT_LT(relativeError(y[0], after, at + (200 + 2 * segments) * B, x.size()), 1e-5);
    EXPECT_LT(relativeError(y[1], convolve(x, rig.right, 0.5), at + (200 + 2 * segments) * B, x.size()), 1e-5);
}

TEST(ReverbConvolution, ContinuousAutomationKeepsEverySegmentMovingAndSettlesAfterIt)
{
    Rig rig(333);
    const std::uint64_t segments = rig.convolution->getNumSegments();
    const std::size_t moving = 40 * segments, blocks = moving + 5 * segments;
    const auto x = noise(blocks * B, 5);
    rig.run(x, [&](std::size_t b) { return b < moving ? 50.0f + static_cast<float>(b % 50) : 70.0f; });

    int total = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        ASSERT_LE(rig.loadsPerBlock[b], 1) << "never more than one channel of one segment per block";
        total += rig.loadsPerBlock[b];
    }
    EXPECT_GE(total, static_cast<int>(moving)) << "a channel renewed in every moving block";
    EXPECT_TRUE(rig.convolution->isSettledAt(70.0f)) << "after the last change every segment caught up";
}

TEST(ReverbConvolution, RenewsAndConvolvesWithoutAllocating)
{
    Rig rig(333);
    ASSERT_GT(rig.convolution->getNumSegments(), 1u);
    MultichannelBuffer out(2, B);
    std::vector<float> block(B, 0.5f);
    halvox::test::AllocationCounter counter;
    for (int b = 0; b < 20; ++b) {
        rig.convolution->update(60.0f + static_cast<float>(b));
        rig.convolution->process({block.data(), B}, out);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace halvox::velk
