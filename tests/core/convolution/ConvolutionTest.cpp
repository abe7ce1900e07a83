/*
 * Tests a convolver that filters audio block by block with an impulse response split into
 * partitions of one block each. The reference is a direct time-domain convolution in double
 * precision; where two paths must do the same work, the tests demand identical samples instead.
 * Block size, partition count and a divisor that limits the bins are fixed at creation. The
 * response can be replaced as a whole or a range of partitions at a time while the input history
 * carries on. Most tests build a convolver, set a response, push the input through in blocks and
 * compare the collected output.
 */
#include "convolution/Convolution.h"
#include "convolution/ConvolutionFactory.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

using halvox::velk::ChannelView;
using halvox::velk::Convolution;
using halvox::velk::ConvolutionFactory;
using halvox::velk::IConvolution;
using halvox::test::noise;

namespace {

// The view points into the vector, so the vector must outlive it and must not be resized while it
// is in use.
ChannelView view(std::vector<float>& v) { return {v.data(), v.size()}; }

// Goes through the factory, so its argument handling is tested along with the convolver. The
// divisor of 1 keeps all bins.
std::unique_ptr<IConvolution> make(double rate, std::uint64_t B, std::uint64_t P, int divisor = 1)
{
    std::unique_ptr<IConvolution> c;
    ConvolutionFactory().create(c, rate, B, P, divisor);
    return c;
}

// Runs the whole input through block by block, out of place.
std::vector<float> run(IConvolution& c, const std::vector<float>& input, std::uint64_t B)
{
    // Samples after the last whole block are not processed and stay zero here, so callers pass a
    // multiple of B.
    std::vector<float> output(input.size());
    std::vector<float> in(B), out(B);
    for (std::size_t start = 0; start + B <= input.size(); start += B) {
        std::copy(input.begin() + static_cast<long>(start), input.begin() + static_cast<long>(start + B), in.begin());
        c.process(view(in), view(out));
        std::copy(out.begin(), out.end(), output.begin() + static_cast<long>(start));
    }
    return output;
}

// Linear convolution in double precision, cut to the input's length.
std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (std::size_t j = 0; j < h.size() && j <= n; ++j)
            y[n] += static_cast<double>(h[j]) * static_cast<double>(x[n - j]);
    return y;
}

// The root of error energy over reference energy, so one limit fits loud and quiet signals alike.
// The reference must not be silent, or the division gives no usable number.
double relativeError(const std::vector<float>& y, const std::vector<double>& reference, std::size_t from = 0)
{
    double error = 0.0, energy = 0.0;
    for (std::size_t n = from; n < y.size(); ++n) {
        error += (y[n] - reference[n]) * (y[n] - reference[n]);
        energy += reference[n] * reference[n];
    }
    return std::sqrt(error / energy);
}

// Compares magnitudes, so a negative peak is found as well; on a tie the earliest index wins.
std::size_t peakIndex(const std::vector<float>& y)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
        if (std::abs(y[i]) > std::abs(y[best]))
            best = i;
    return best;
}

} // namespace

// The block size and partition count set how much response fits, and the response length is chosen
// to be below, equal to or above that.
struct DirectCase {
    std::uint64_t blockSize;
    std::uint64_t partitions; // as passed to the factory
    std::uint64_t responseLength;
};

class ConvolutionAgainstDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(ConvolutionAgainstDirect, MatchesTimeDomainConvolutionOverManyBlocks)
{
    const DirectCase c = GetParam();
    const std::uint64_t B = c.blockSize;
    // The test applies the same correction that it expects of the convolver, where a count of 0 is
    // treated as 1. Otherwise the input and the reference response would be sized for no
    // partitions.
    const std::uint64_t P = std::max<std::uint64_t>(c.partitions, 1);
    std::vector<float> response = noise(c.responseLength, 3);
    // Six blocks more than the response can span, so the full history is in use for several blocks
    // and not just while it fills up.
    const std::vector<float> input = noise(B * (P + 6), 4);

    auto convolution = make(48000.0, B, c.partitions);
    convolution->setImpulseResponse(view(response));
    const std::vector<float> output = run(*convolution, input, B);

    // Only the first P x B samples of the response are used.
    std::vector<float> used(response.begin(), response.begin() + static_cast<long>(std::min(response.size(), P * B)));
    EXPECT_LT(relativeError(output, directConvolution(input, used)), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvolutionAgainstDirect,
    ::testing::Values(DirectCase{64, 1, 40},    // shorter than B
                      DirectCase{64, 1, 64},    // exactly one block
                      DirectCase{64, 0, 64},    // P = 0 behaves as 1
                      DirectCase{64, 0, 200},   // ... and ignores the rest of a longer response
                      DirectCase{64, 3, 192},   // three full partitions
                      DirectCase{64, 3, 150},   // response shorter than P x B
                      DirectCase{64, 2, 500},   // longer than P x B
                      DirectCase{32, 9, 288},   // many partitions
                      DirectCase{256, 4, 1000}, // large block
                      DirectCase{1, 5, 5}));    // one-sample blocks

TEST(Convolution, UnitImpulseResponsePassesTheInputThrough)
{
    const std::uint64_t B = 128;
    auto convolution = make(44100.0, B, 1);
    std::vector<float> impulse(B, 0.0f);
    impulse[0] = 1.0f;
    convolution->setImpulseResponse(view(impulse));
    const std::vector<float> input = noise(4 * B, 5);
    const std::vector<float> output = run(*convolution, input, B);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], input[i], 1e-6f) << "sample " << i;
}

struct DelayCase {
    std::uint64_t partitions;
    std::uint64_t impulseAt;
};

// Impulses at the first and last sample of a partition and in later partitions catch errors at the
// partition borders.
class ConvolutionDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(ConvolutionDelay, ImpulseInTheResponseDelaysByItsPosition)
{
    const std::uint64_t B = 64;
    const DelayCase c = GetParam();
    auto convolution = make(48000.0, B, c.partitions);
    std::vector<float> response(c.partitions * B, 0.0f);
    response[c.impulseAt] = 1.0f;
    convolution->setImpulseResponse(view(response));

    // Six blocks are enough for the farthest case, where the peak falls at 3 + 3 * 64 + 60 = 255
    // of 384 samples.
    std::vector<float> input(6 * B, 0.0f);
    // The input impulse sits at 3 rather than 0 so that input and response positions add up
    // visibly: 3 and 64 + 17 must give a peak at 84, in the second block.
    input[3] = 1.0f;
    const std::vector<float> output = run(*convolution, input, B);
    EXPECT_EQ(peakIndex(output), 3 + c.impulseAt);
    EXPECT_NEAR(output[3 + c.impulseAt], 1.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvolutionDelay,
                         ::testing::Values(DelayCase{1, 0}, DelayCase{1, 17}, DelayCase{1, 63}, DelayCase{2, 64},
                                           DelayCase{2, 64 + 17}, DelayCase{4, 3 * 64 + 60}));

TEST(Convolution, InPlaceEqualsOutOfPlace)
{
    const std::uint64_t B = 64;
    std::vector<float> response = noise(3 * B, 6);
    // Two separate convolvers are needed because each keeps its own input history; sending both
    // runs through one would let the first leak into the second.
    auto a = make(48000.0, B, 3);
    auto b = make(48000.0, B, 3);
    a->setImpulseResponse(view(response));
    b->setImpulseResponse(view(response));
    const std::vector<float> input = noise(8 * B, 7);
    const std::vector<float> expected = run(*a, input, B);

    // Feeds the input block by block to an in-place process and compares with the out-of-place run.
    const auto expectInPlaceMatches = [&](auto&& processInPlace) {
        std::vector<float> block(B);
        for (std::size_t start = 0; start < input.size(); start += B) {
            std::copy(input.begin() + static_cast<long>(start), input.begin() + static_cast<long>(start + B),
                      block.begin());
            processInPlace(view(block));
            for (std::size_t i = 0; i < B; ++i)
                ASSERT_EQ(block[i], expected[start + i]) << "sample " << start + i;
        }
    };
    expectInPlaceMatches([&](ChannelView v) { b->process(v); });

    // The channel-processor side of the same object filters the same way.
    auto c = std::make_unique<Convolution>(48000.0, B, 3, 1);
    c->setImpulseResponse(view(response));
    // Called through the base interface, so the test covers the override that a chain of channel
    // processors would use.
    halvox::velk::IChannelProcessor& processor = *c;
    expectInPlaceMatches([&](ChannelView v) { processor.process(v); });
}

TEST(Convolution, ShortOutputViewKeepsTheWholeInputBlockInTheHistory)
{
    // A caller that wants only the first samples of a block must not lose the rest of its
    // input: later blocks still hear it through the response's tail.
    const std::uint64_t B = 128;
    std::vector<float> response = noise(3 * B, 8);
    auto full = make(48000.0, B, 3);
    auto shortened = make(48000.0, B, 3);
    full->setImpulseResponse(view(response));
    shortened->setImpulseResponse(view(response));
    const std::vector<float> input = noise(6 * B, 9);
    const std::vector<float> expected = run(*full, input, B);

    std::vector<float> in(B), out(B);
    for (std::size_t start = 0; start < input.size(); start += B) {
        std::copy(input.begin() + static_cast<long>(start), input.begin() + static_cast<long>(start + B), in.begin());
        // Alternates between 16 and all 128 samples. The full blocks are the ones that reveal
        // loss, since they contain the response to the 112 samples whose own output was not asked
        // for.
        const std::uint64_t wanted = (start / B) % 2 == 0 ? 16 : B;
        // The filler is renewed before each call, so a write beyond the shortened view is noticed
        // in that same block.
        std::fill(out.begin(), out.end(), -7.0f);
        shortened->process(view(in), ChannelView{out.data(), wanted});
        for (std::size_t i = 0; i < wanted; ++i)
            ASSERT_EQ(out[i], expected[start + i]) << "block " << start / B << " sample " << i;
        for (std::size_t i = wanted; i < B; ++i)
            ASSERT_EQ(out[i], -7.0f) << "wrote past the output view";
    }
}

TEST(Convolution, NewResponseAppliesFromTheNextBlockWithHistoryKept)
{
    const std::uint64_t B = 64, P = 3;
    std::vector<float> first = noise(P * B, 8);
    std::vector<float> second = noise(P * B, 9);
    const std::vector<float> input = noise(10 * B, 10);

    auto convolution = make(48000.0, B, P);
    convolution->setImpulseResponse(view(first));
    std::vector<float> output(input.size());
    std::vector<float> in(B), out(B);
    for (std::size_t block = 0; block < 10; ++block) {
        // The change comes before block 5 is processed, so that block must already use the new
        // response, also for the input of blocks 3 and 4 that its later partitions still reach.
        if (block == 5)
            convolution->setImpulseResponse(view(second));
        std::copy(input.begin() + static_cast<long>(block * B), input.begin() + static_cast<long>((block + 1) * B), in.begin());
        convolution->process(view(in), view(out));
        std::copy(out.begin(), out.end(), output.begin() + static_cast<long>(block * B));
    }

    // From block 5 on, the output is the whole input history filtered by the second response.
    const std::vector<double> reference = directConvolution(input, second);
    // This comparison fails if the convolver carries finished output tails from block to block,
    // since those would still contain the first response.
    std::vector<float> tail(output.begin() + 5 * B, output.end());
    std::vector<double> referenceTail(reference.begin() + 5 * B, reference.end());
    EXPECT_LT(relativeError(tail, referenceTail), 1e-5);
    // Before, the first.
    const std::vector<double> before = directConvolution(input, first);
    std::vector<float> head(output.begin(), output.begin() + 5 * B);
    std::vector<double> referenceHead(before.begin(), before.begin() + 5 * B);
    EXPECT_LT(relativeError(head, referenceHead), 1e-5);
}

// A response renewed a range of partitions per block, against a twin that takes each step as a
// whole response (the new response over the renewed partitions, the old beyond): the same bits
// in every block, and once every range is renewed, the bits of a whole set of the new response.
struct RangedRenewalCase {
    std::uint64_t B, P;
    // Also passed to the twins, so a renewed range has to respect the bin limit just as a whole
    // response does.
    int divisor;
    std::uint64_t step; // partitions per block
    std::uint64_t responseFrames;
};

class ConvolutionRangedRenewal : public ::testing::TestWithParam<RangedRenewalCase> {};

TEST_P(ConvolutionRangedRenewal, EqualsWholeResponsesBlockByBlockAndAWholeUpdateOnceDone)
{
    const auto& p = GetParam();
    const std::uint64_t B = p.B, P = p.P;
    std::vector<float> before = noise(P * B, 21);
    std::vector<float> after = noise(p.responseFrames, 22);
    // Renewal ends no later than block P + 2, which leaves at least 2P + 2 blocks for comparison
    // with the whole update.
    const std::size_t blocks = 3 * P + 4;
    const std::vector<float> input = noise(blocks * B, 23);

    auto ranged = make(192000.0, B, P, p.divisor);
    // The second convolver is the step-by-step twin. The third keeps the old response until all
    // ranges are done, so it is compared only from then on.
    auto stepped = make(192000.0, B, P, p.divisor);
    auto whole = make(192000.0, B, P, p.divisor);
    for (auto* c : {ranged.get(), stepped.get(), whole.get()})
        c->setImpulseResponse(view(before));

    const std::size_t start = 2;
    // P / step rounded up: 10 partitions in steps of 3 take 4 blocks, so with start = 2 the first
    // finished block is 6.
    const std::size_t done = start + (P + p.step - 1) / p.step; // the first block after the last range
    std::vector<float> in(B), a(B), b(B), w(B);
    for (std::size_t block = 0; block < blocks; ++block) {
        if (block >= start && block < done) {
            // The range is half open and counted in partitions, while the view always holds the
            // whole new response, not the part being renewed. With P = 10 and step 3 the last
            // range is 9 to 12 and is cut at 10.
            const std::uint64_t first = (block - start) * p.step;
            // Past the last partition the range is cut.
            ranged->setImpulseResponse(view(after), first, first + p.step);
            std::vector<float> mixed(P * B, 0.0f);
            // Builds the response as it should stand after this step. In a renewed partition,
            // samples past the end of the new response become zero and must not keep the old
            // values; 41 samples with B = 8 end one sample into partition 5.
            for (std::uint64_t j = 0; j < P * B; ++j)
                mixed[j] = j < std::min(P, first + p.step) * B ? (j < after.size() ? after[j] : 0.0f) : before[j];
            stepped->setImpulseResponse(view(mixed));
        }
        if (block == done)
            whole->setImpulseResponse(view(after));
        std::copy(input.begin() + static_cast<long>(block * B), input.begin() + static_cast<long>((block + 1) * B),
                  in.begin());
        ranged->process(view(in), view(a));
        stepped->process(view(in), view(b));
        whole->process(view(in), view(w));
        for (std::uint64_t i = 0; i < B; ++i) {
            ASSERT_EQ(a[i], b[i]) << "block " << block << ", frame " << i;
            if (block >= done) {
                // The output depends on the input history and the current response alone, so the
                // route by which the response arrived must not leave a trace.
                ASSERT_EQ(a[i], w[i]) << "block " << block << ", frame " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ConvolutionRangedRenewal,
                         ::testing::Values(RangedRenewalCase{16, 10, 1, 3, 160},  // a last range cut short
                                           RangedRenewalCase{64, 7, 4, 1, 448},   // a bin limit, a partition a block
                                           RangedRenewalCase{32, 9, 2, 9, 200},   // one range, a short response
                                           RangedRenewalCase{8, 12, 1, 5, 41}));  // the response ends mid-range

TEST(Convolution, AnEmptyOrOutOfRangeRangeChangesNothing)
{
    const std::uint64_t B = 32, P = 4;
    std::vector<float> response = noise(P * B, 24);
    std::vector<float> other = noise(P * B, 25);
    const std::vector<float> input = noise(8 * B, 26);
    auto touched = make(48000.0, B, P);
    auto untouched = make(48000.0, B, P);
    touched->setImpulseResponse(view(response));
    untouched->setImpulseResponse(view(response));
    // In turn: an empty range, one that starts at the partition count of 4, and one whose end lies
    // before its start. The last must not wrap around to a huge unsigned length.
    touched->setImpulseResponse(view(other), 2, 2);
    touched->setImpulseResponse(view(other), 4, 9);
    touched->setImpulseResponse(view(other), 3, 1);
    EXPECT_EQ(run(*touched, input, B), run(*untouched, input, B));
}

TEST(Convolution, SilentUntilAResponseIsSetAndForAnEmptyOne)
{
    const std::uint64_t B = 32;
    auto convolution = make(48000.0, B, 2);
    const std::vector<float> input = noise(4 * B, 11);
    for (float v : run(*convolution, input, B))
        ASSERT_EQ(v, 0.0f);
    // By now the history is full of noise, so the silence that follows comes from the empty
    // response and not from missing input.
    convolution->setImpulseResponse({});
    for (float v : run(*convolution, input, B))
        ASSERT_EQ(v, 0.0f);
}

// A bin to test, the divisor that sets the limit, and whether that bin must survive.
struct BinLimitCase {
    int divisor;
    std::uint64_t bin;
    bool passes;
};

class ConvolutionBinLimit : public ::testing::TestWithParam<BinLimitCase> {};

// A cosine that completes `bin` periods in 2B samples lands in that one bin; through a unit
// impulse it comes out unchanged where the bin is kept and as silence where it is zeroed.
TEST_P(ConvolutionBinLimit, KeepsBinsBelowTheLimitAndTheLastBin)
{
    const std::uint64_t B = 512;
    const BinLimitCase c = GetParam();
    // A block of 512 gives bins 0 to 512, and the divisor sets the limit: 512 / 2 = 256, so 255
    // passes and 256 does not; 512 / 3 rounds down to 170. Bin 512 lies above both limits and
    // passes all the same.
    auto convolution = make(96000.0, B, 1, c.divisor);
    std::vector<float> impulse(B, 0.0f);
    impulse[0] = 1.0f;
    convolution->setImpulseResponse(view(impulse));

    std::vector<float> input(4 * B);
    // The cosine repeats exactly within the 1024-sample window, so no energy leaks into
    // neighbouring bins. Bin 512 is the fastest case and alternates between 1 and -1.
    for (std::size_t t = 0; t < input.size(); ++t)
        input[t] = static_cast<float>(std::cos(std::numbers::pi * static_cast<double>(c.bin * t) / static_cast<double>(B)));
    const std::vector<float> output = run(*convolution, input, B);

    // Skip the first block, whose window still holds the zeros before the input began.
    const float expectedGain = c.passes ? 1.0f : 0.0f;
    for (std::size_t t = B; t < input.size(); ++t)
        ASSERT_NEAR(output[t], expectedGain * input[t], 1e-4f) << "bin " << c.bin << " sample " << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvolutionBinLimit,
                         ::testing::Values(BinLimitCase{2, 1, true}, BinLimitCase{2, 100, true},
                                           BinLimitCase{2, 255, true}, BinLimitCase{2, 256, false},
                                           BinLimitCase{2, 300, false}, BinLimitCase{2, 511, false},
                                           BinLimitCase{2, 512, true}, BinLimitCase{4, 127, true},
                                           BinLimitCase{4, 128, false}, BinLimitCase{4, 512, true},
                                           BinLimitCase{3, 169, true}, BinLimitCase{3, 170, false},
                                           BinLimitCase{1, 300, true}, BinLimitCase{1, 511, true}));

TEST(Convolution, BinLimitIsBlockSizeOverTheDivisor)
{
    EXPECT_EQ(Convolution(48000.0, 512, 1, 1).getBinLimit(), 512u);
    EXPECT_EQ(Convolution(96000.0, 512, 1, 2).getBinLimit(), 256u);
    EXPECT_EQ(Convolution(192000.0, 512, 1, 4).getBinLimit(), 128u);
    // The division drops the remainder: 64 / 3 gives 21.
    EXPECT_EQ(Convolution(192000.0, 64, 1, 3).getBinLimit(), 21u);
}

// The count is corrected without an error, unlike a block size or divisor of zero, which are
// rejected.
TEST(Convolution, PartitionCountZeroBecomesOne)
{
    EXPECT_EQ(Convolution(48000.0, 64, 0, 1).getNumPartitions(), 1u);
    EXPECT_EQ(Convolution(48000.0, 64, 7, 1).getNumPartitions(), 7u);
}

TEST(Convolution, GainDependsOnTheRateFamily)
{
    struct Case {
        double rate;
        float gain;
    };
    // The whole multiples of 48000 share one gain and 48000.5 still counts as 48000, but 24000
    // does not belong to them and gets 1, like the 44100 rates.
    for (const Case c : {Case{48000.0, 0.91875f}, Case{96000.0, 0.91875f}, Case{192000.0, 0.91875f},
                         Case{48000.5, 0.91875f}, Case{24000.0, 1.0f}, Case{44100.0, 1.0f}, Case{88200.0, 1.0f},
                         Case{176400.0, 1.0f}}) {
        EXPECT_EQ(make(c.rate, 64, 1)->getGain(), c.gain) << c.rate;
    }
}

TEST(Convolution, GainIsNotAppliedToTheOutput)
{
    const std::uint64_t B = 64;
    auto convolution = make(48000.0, B, 1);
    std::vector<float> impulse(B, 0.0f);
    impulse[0] = 1.0f;
    convolution->setImpulseResponse(view(impulse));
    std::vector<float> block(B, 0.5f);
    convolution->process(view(block));
    // At 48000 getGain returns 0.91875; had it been applied here, the sample would be about 0.459
    // instead of 0.5.
    EXPECT_NEAR(block[B - 1], 0.5f, 1e-6f);
}

TEST(Convolution, RejectsAZeroBlockSizeOrDivisor)
{
    // Creation must fail early, because a zero block size leaves nothing to transform and a zero
    // divisor would be divided by when the bin limit is worked out.
    std::unique_ptr<IConvolution> c;
    EXPECT_THROW(ConvolutionFactory().create(c, 48000.0, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(ConvolutionFactory().create(c, 48000.0, 64, 1, 0), std::invalid_argument);
}

TEST(Convolution, ProcessAndNewResponsesAllocateNothing)
{
    const std::uint64_t B = 256;
    auto convolution = make(96000.0, B, 4, 2);
    std::vector<float> response = noise(4 * B, 12);
    std::vector<float> block = noise(B, 13);
    // Starts counting after the convolver and the vectors exist. From here on, processing and both
    // ways of setting a response must make do with memory reserved at creation.
    halvox::test::AllocationCounter counter;
    for (int i = 0; i < 4; ++i) {
        convolution->setImpulseResponse(view(response));
        convolution->process(view(block));
        // Over the four rounds the range moves from partition 0 to partition 3, so each partition
        // is renewed once on its own.
        convolution->setImpulseResponse(view(response), static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(i) + 1);
        convolution->process(view(block));
    }
    EXPECT_EQ(counter.count(), 0u);
}
