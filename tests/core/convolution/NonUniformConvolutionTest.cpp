// The convolution with growing partitions against direct convolution, around every boundary
// between its stages, across block sizes, with new responses and ranged renewals in between.

#include "convolution/Convolution.h"
#include "convolution/ConvolutionFactory.h"
#include "convolution/NonUniformConvolution.h"
#include "convolution/PartitionPlan.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using halvox::velk::ChannelView;
using halvox::velk::choosePartitionPlan;
using halvox::velk::Convolution;
using halvox::velk::ConvolutionFactory;
using halvox::velk::IConvolution;
using halvox::velk::NonUniformConvolution;
using halvox::velk::PartitionPlan;
using halvox::test::noise;

namespace {

// The response as its non-zero taps, so that long responses convolve quickly.
struct Taps {
    std::vector<std::uint64_t> at;
    std::vector<float> value;
};

Taps tapsOf(const std::vector<float>& h)
{
    Taps t;
    for (std::uint64_t k = 0; k < h.size(); ++k)
        if (h[k] != 0.0f) {
            t.at.push_back(k);
            t.value.push_back(h[k]);
        }
    return t;
}

// y[n] = sum h[k] x[n - k] for n in [from, to), in double precision.
std::vector<double> direct(const std::vector<float>& x, const Taps& h, std::size_t from, std::size_t to)
{
    std::vector<double> y(to - from, 0.0);
    for (std::size_t i = 0; i < h.at.size(); ++i)
        for (std::size_t n = std::max<std::size_t>(from, h.at[i]); n < to; ++n)
            y[n - from] += static_cast<double>(h.value[i]) * static_cast<double>(x[n - h.at[i]]);
    return y;
}

double relativeError(const std::vector<float>& y, const std::vector<double>& reference, std::size_t from)
{
    double error = 0.0, energy = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const double d = y[from + i] - reference[i];
        error += d * d;
        energy += reference[i] * reference[i];
    }
    return energy > 0.0 ? std::sqrt(error / energy) : std::sqrt(error);
}

// A response of `length` samples (zero beyond) that is dense noise around every place where the
// partitioning changes - stage starts and partition edges of every stage - and sparse elsewhere.
std::vector<float> boundaryResponse(const PartitionPlan& plan, std::uint64_t B, std::uint64_t padded,
                                    std::uint64_t length, unsigned seed)
{
    std::vector<float> h(padded, 0.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const std::uint64_t reach = std::min<std::uint64_t>(B, 24);
    const auto dense = [&](std::uint64_t centre) {
        for (std::uint64_t k = centre > reach ? centre - reach : 0; k < std::min(centre + reach, length); ++k)
            h[k] = value(random);
    };
    dense(0);
    for (const auto& s : plan.stages)
        for (std::uint64_t j = 0; j <= s.partitions; ++j)
            dense((s.offsetBlocks + j * s.blocksPerPartition) * B);
    std::uniform_int_distribution<std::uint64_t> where(0, length - 1);
    for (int i = 0; i < 200; ++i)
        h[where(random)] = value(random);
    return h;
}

std::vector<float> run(IConvolution& c, const std::vector<float>& x, std::uint64_t B, std::size_t from,
                       std::size_t to, std::vector<float>& y)
{
    std::vector<float> in(B), out(B);
    for (std::size_t start = from; start < to; start += B) {
        std::copy(x.begin() + static_cast<long>(start), x.begin() + static_cast<long>(start + B), in.begin());
        c.process({in.data(), B}, {out.data(), B});
        std::copy(out.begin(), out.end(), y.begin() + static_cast<long>(start));
    }
    return y;
}

struct Case {
    std::uint64_t blockSize;
    std::uint64_t partitions;
    std::vector<std::uint64_t> stageSizes; // a plan of our own; empty: the chosen plan
};

PartitionPlan planOf(const Case& c)
{
    if (c.stageSizes.empty())
        return choosePartitionPlan(c.blockSize, c.partitions, 1);
    // The planner's rule: stage s starts 3m - 1 blocks in, on the previous stage's grid.
    PartitionPlan plan;
    std::uint64_t previousStart = 0, previousBlocks = 1;
    for (std::uint64_t m : c.stageSizes) {
        std::uint64_t start = 3 * m - 1;
        if (!plan.stages.empty()) {
            start = previousStart + (start - previousStart + previousBlocks - 1) / previousBlocks * previousBlocks;
            plan.stages.back().partitions = (start - previousStart) / previousBlocks;
        } else {
            plan.headPartitions = start;
        }
        plan.stages.push_back({m, start - (2 * m - 1), start, 0});
        previousStart = start;
        previousBlocks = m;
    }
    plan.stages.back().partitions = (c.partitions - previousStart + previousBlocks - 1) / previousBlocks;
    return plan;
}

class NonUniformAgainstDirect : public ::testing::TestWithParam<Case> {};

} // namespace

// Lengths just below, at and above every stage start and the end: each is set whole, played,
// replaced whole by the next, and the last is renewed range by range.
TEST_P(NonUniformAgainstDirect, MatchesDirectConvolutionAroundEveryStageBoundary)
{
    const Case c = GetParam();
    const std::uint64_t B = c.blockSize, P = c.partitions;
    const PartitionPlan plan = planOf(c);
    ASSERT_FALSE(plan.stages.empty()) << "the case needs stages";
    const std::uint64_t padded = plan.coveredBlocks() * B;

    std::vector<std::uint64_t> lengths;
    for (const auto& s : plan.stages)
        for (std::int64_t d : {-1, 0, 1})
            lengths.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(s.offsetBlocks * B) + d));
    lengths.push_back(P * B);

    NonUniformConvolution convolution(48000.0, B, P, plan);
    Convolution uniform(48000.0, B, P, 1); // today's convolution, for the same whole responses
    const std::uint64_t settle = plan.coveredBlocks() + 4; // blocks until the old input has left
    const std::uint64_t blocksPerLength = settle + 3;
    const std::vector<float> x = noise((blocksPerLength * (lengths.size() + 2)) * B, 9);
    std::vector<float> y(x.size(), 0.0f), u(x.size(), 0.0f);
    std::size_t start = 0;
    std::uint64_t worstPoints = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const auto h = boundaryResponse(plan, B, padded, lengths[i], 10 + static_cast<unsigned>(i));
        convolution.setImpulseResponse({const_cast<float*>(h.data()), lengths[i]});
        uniform.setImpulseResponse({const_cast<float*>(h.data()), lengths[i]});
        const std::size_t end = start + blocksPerLength * B;
        run(convolution, x, B, start, end, y);
        run(uniform, x, B, start, end, u);
        // Within float rounding of the uniform convolution: -100 dB of its output.
        std::vector<double> reference(u.begin() + static_cast<long>(start), u.begin() + static_cast<long>(end));
        EXPECT_LT(relativeError(y, reference, start), 1e-5) << "against the uniform convolution, length " << lengths[i];
        // A whole new response plays from the next block on, the old input included.
        const Taps taps = tapsOf(std::vector<float>(h.begin(), h.begin() + static_cast<long>(lengths[i])));
        EXPECT_LT(relativeError(y, direct(x, taps, start, end), start), 1e-5) << "length " << lengths[i];
        start = end;
    }

    // A ranged renewal from the head, as slowly as the convolution allows: three partitions a
    // block (the reverb walks at least as fast; two a block would let new input meet old
    // stage partitions).
    const auto renewed = boundaryResponse(plan, B, padded, P * B, 99);
    const std::uint64_t step = 3;
    const std::size_t change = start;
    std::vector<float> in(B), out(B);
    std::vector<float> xOld = x; // the same run without the input from the change on
    std::fill(xOld.begin() + static_cast<long>(change), xOld.end(), 0.0f);
    NonUniformConvolution twin(48000.0, B, P, plan);
    {
        // The twin plays the same responses over the same blocks, so only the input differs.
        std::vector<float> ignored(x.size());
        std::size_t s = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const auto h = boundaryResponse(plan, B, padded, lengths[i], 10 + static_cast<unsigned>(i));
            twin.setImpulseResponse({const_cast<float*>(h.data()), lengths[i]});
            run(twin, x, B, s, s + blocksPerLength * B, ignored);
            s += blocksPerLength * B;
        }
    }
    std::vector<float> yOld(x.size(), 0.0f);
    std::uint64_t first = 0;
    for (std::size_t s = change; s < x.size(); s += B) {
        for (auto* conv : {&convolution, &twin})
            if (first < P)
                conv->setImpulseResponse({const_cast<float*>(renewed.data()), P * B}, first, std::min(P, first + step));
        first += step;
        std::copy(x.begin() + static_cast<long>(s), x.begin() + static_cast<long>(s + B), in.begin());
        convolution.process({in.data(), B}, {out.data(), B});
        std::copy(out.begin(), out.end(), y.begin() + static_cast<long>(s));
        worstPoints = std::max(worstPoints, convolution.lastTransformPoints());
        std::copy(xOld.begin() + static_cast<long>(s), xOld.begin() + static_cast<long>(s + B), in.begin());
        twin.process({in.data(), B}, {out.data(), B});
        std::copy(out.begin(), out.end(), yOld.begin() + static_cast<long>(s));
    }
    // Input from the change on hears the renewed response.
    std::vector<float> fresh(x.size(), 0.0f), heard(x.size(), 0.0f);
    std::copy(x.begin() + static_cast<long>(change), x.end(), fresh.begin() + static_cast<long>(change));
    for (std::size_t n = change; n < x.size(); ++n)
        heard[n] = y[n] - yOld[n];
    const Taps renewedTaps = tapsOf(renewed);
    EXPECT_LT(relativeError(heard, direct(fresh, renewedTaps, change, x.size()), change), 1e-5)
        << "input from the renewal's start";
    // Once the renewal is done and the old input has left, the filter is the whole update.
    EXPECT_FALSE(convolution.isRenewing());
    const std::size_t settled = change + settle * B;
    ASSERT_LT(settled, x.size());
    EXPECT_LT(relativeError(y, direct(x, renewedTaps, settled, x.size()), settled), 1e-5) << "after the renewal";

    // No block runs a large transform: besides the head's two of 2B, a stage spreads a frame's
    // two transforms over its m blocks and a renewal's one over m / 4 of them, so it runs at most
    // about 20 B points a block, plus rounding to whole steps of at most 2048 points.
    std::uint64_t bound = 4 * B;
    for (std::size_t s = 0; s < plan.stages.size(); ++s)
        bound += 32 * B + 3 * 2048;
    EXPECT_LE(worstPoints, bound);
}

INSTANTIATE_TEST_SUITE_P(
    BlockSizes, NonUniformAgainstDirect,
    ::testing::Values(Case{1, 1400, {}}, Case{2, 900, {}}, Case{4, 700, {}}, Case{16, 260, {}},
                      Case{16, 2400, {}},        // two stages
                      Case{64, 160, {}}, Case{64, 1600, {}}, Case{128, 400, {}}, Case{256, 160, {}},
                      Case{512, 200, {}}, Case{1024, 220, {}},
                      Case{64, 900, {4, 16, 64}}, // three stages of our own
                      Case{2048, 40, {4}}, Case{4096, 24, {2}}));

TEST(NonUniformConvolution, AResponseWithinTheHeadGivesTheUniformOutputBitForBit)
{
    const std::uint64_t B = 64, P = 1600;
    const PartitionPlan plan = choosePartitionPlan(B, P, 1);
    ASSERT_FALSE(plan.stages.empty());
    std::vector<float> h = noise(plan.headPartitions * B, 3);
    NonUniformConvolution nonUniform(48000.0, B, P, plan);
    Convolution uniform(48000.0, B, P, 1);
    nonUniform.setImpulseResponse({h.data(), h.size()});
    uniform.setImpulseResponse({h.data(), h.size()});
    const std::vector<float> x = noise(3 * P * B / 2, 4);
    std::vector<float> a(B), b(B), in(B);
    for (std::size_t s = 0; s + B <= x.size(); s += B) {
        std::copy(x.begin() + static_cast<long>(s), x.begin() + static_cast<long>(s + B), in.begin());
        nonUniform.process({in.data(), B}, {a.data(), B});
        uniform.process({in.data(), B}, {b.data(), B});
        for (std::uint64_t i = 0; i < B; ++i)
            ASSERT_EQ(a[i], b[i]) << "sample " << s + i;
    }
}

// At 88.2 to 192 kHz the bin limit belongs to partitions of B, so the factory keeps today's
// band-limited convolution there, bit for bit, however long the response.
TEST(NonUniformConvolution, BandLimitedResponsesKeepTodaysConvolutionBitForBit)
{
    for (const int divisor : {2, 4}) {
        const std::uint64_t B = 64, P = 3000;
        std::unique_ptr<IConvolution> made;
        ConvolutionFactory().create(made, 48000.0 * divisor, B, P, divisor);
        Convolution today(48000.0 * divisor, B, P, divisor);
        std::vector<float> h = noise(P * B, 7), in(B), a(B), b(B);
        made->setImpulseResponse({h.data(), h.size()});
        today.setImpulseResponse({h.data(), h.size()});
        const std::vector<float> x = noise(200 * B, 8);
        for (std::size_t s = 0; s + B <= x.size(); s += B) {
            std::copy(x.begin() + static_cast<long>(s), x.begin() + static_cast<long>(s + B), in.begin());
            made->process({in.data(), B}, {a.data(), B});
            today.process({in.data(), B}, {b.data(), B});
            ASSERT_EQ(a, b) << "divisor " << divisor << ", block " << s / B;
        }
    }
}

TEST(NonUniformConvolution, FactoryKeepsUniformConvolutionWhereAStageWouldNotPay)
{
    std::unique_ptr<IConvolution> c;
    ConvolutionFactory factory;
    // Short responses, and every band-limited convolution of the upsampled rates.
    factory.create(c, 48000.0, 512, 64, 1);
    EXPECT_NE(dynamic_cast<Convolution*>(c.get()), nullptr);
    factory.create(c, 48000.0, 64, 40, 1);
    EXPECT_NE(dynamic_cast<Convolution*>(c.get()), nullptr);
    factory.create(c, 192000.0, 64, 13766, 4);
    EXPECT_NE(dynamic_cast<Convolution*>(c.get()), nullptr);
    factory.create(c, 96000.0, 1024, 431, 2);
    EXPECT_NE(dynamic_cast<Convolution*>(c.get()), nullptr);
    // Long responses at 44.1 and 48 kHz get stages.
    factory.create(c, 48000.0, 64, 3442, 1);
    EXPECT_NE(dynamic_cast<NonUniformConvolution*>(c.get()), nullptr);
    factory.create(c, 44100.0, 1024, 216, 1);
    EXPECT_NE(dynamic_cast<NonUniformConvolution*>(c.get()), nullptr);
    // Owners that replace whole responses often ask for the uniform one.
    ConvolutionFactory(ConvolutionFactory::Partitioning::Uniform).create(c, 48000.0, 64, 3442, 1);
    EXPECT_NE(dynamic_cast<Convolution*>(c.get()), nullptr);
    // The switch for comparisons brings back the uniform convolution everywhere.
    ConvolutionFactory::setUniformOnly(true);
    factory.create(c, 48000.0, 64, 3442, 1);
    ConvolutionFactory::setUniformOnly(false);
    EXPECT_NE(dynamic_cast<Convolution*>(c.get()), nullptr);
}

TEST(NonUniformConvolution, PlansCoverTheResponseWithStagesThatMeetEdgeToEdge)
{
    for (std::uint64_t B : {1u, 16u, 64u, 128u, 512u, 1024u})
        for (std::uint64_t P : {10u, 100u, 1000u, 5000u}) {
            const PartitionPlan plan = choosePartitionPlan(B, P, 1);
            EXPECT_GE(plan.coveredBlocks(), P);
            std::uint64_t next = plan.headPartitions;
            for (const auto& s : plan.stages) {
                EXPECT_EQ(s.offsetBlocks, next) << "B " << B << " P " << P;
                EXPECT_EQ(s.offsetBlocks, 2 * s.blocksPerPartition - 1 + s.delayBlocks);
                EXPECT_GE(s.delayBlocks, s.blocksPerPartition) << "room for a renewal";
                EXPECT_LE(s.blocksPerPartition * B, halvox::velk::largestPartitionLength);
                next = s.offsetBlocks + s.partitions * s.blocksPerPartition;
            }
            if (!plan.stages.empty()) {
                EXPECT_LT(plan.coveredBlocks() - P, plan.stages.back().blocksPerPartition);
            }
        }
}

TEST(NonUniformConvolution, ProcessAndRenewalsAllocateNothing)
{
    const std::uint64_t B = 64, P = 1600;
    std::unique_ptr<IConvolution> c;
    ConvolutionFactory().create(c, 48000.0, B, P, 1);
    ASSERT_NE(dynamic_cast<NonUniformConvolution*>(c.get()), nullptr);
    std::vector<float> h = noise(P * B, 5), block(B, 0.25f);
    c->setImpulseResponse({h.data(), h.size()});
    halvox::test::AllocationCounter counter;
    for (std::uint64_t b = 0; b < 3 * P; ++b) {
        if (b % 400 == 7)
            c->setImpulseResponse({h.data(), h.size()});
        c->setImpulseResponse({h.data(), h.size()}, (b * 13) % P, (b * 13) % P + 13);
        c->process({block.data(), B});
    }
    EXPECT_EQ(counter.count(), 0u);
}

// In place, and with views shorter than a block, as the uniform convolution behaves.
TEST(NonUniformConvolution, InPlaceAndShortViewsMatchTheFullOutOfPlaceRun)
{
    const std::uint64_t B = 32, P = 400;
    const PartitionPlan plan = choosePartitionPlan(B, P, 1);
    ASSERT_FALSE(plan.stages.empty());
    std::vector<float> h = noise(P * B, 11);
    NonUniformConvolution full(48000.0, B, P, plan), inPlace(48000.0, B, P, plan), shortOut(48000.0, B, P, plan),
        shortIn(48000.0, B, P, plan), reference(48000.0, B, P, plan);
    for (auto* c : {&full, &inPlace, &shortOut, &shortIn, &reference})
        c->setImpulseResponse({h.data(), h.size()});
    const std::vector<float> x = noise(2 * P * B, 12);
    std::vector<float> in(B), out(B), block(B), partial(B), padded(B);
    for (std::size_t s = 0; s + B <= x.size(); s += B) {
        std::copy(x.begin() + static_cast<long>(s), x.begin() + static_cast<long>(s + B), in.begin());
        full.process({in.data(), B}, {out.data(), B});
        std::copy(in.begin(), in.end(), block.begin());
        inPlace.process({block.data(), B});
        ASSERT_EQ(block, out) << "in place, block " << s / B;
        // A short output view keeps the whole input block and writes only its samples.
        shortOut.process({in.data(), B}, {partial.data(), B / 4});
        for (std::uint64_t i = 0; i < B / 4; ++i)
            ASSERT_EQ(partial[i], out[i]) << "short output, block " << s / B;
        // A short input counts as zeros after its end.
        std::fill(padded.begin(), padded.end(), 0.0f);
        std::copy(in.begin(), in.begin() + B / 2, padded.begin());
        shortIn.process({in.data(), B / 2}, {partial.data(), B});
        reference.process({padded.data(), B}, {block.data(), B});
        ASSERT_EQ(partial, block) << "short input, block " << s / B;
    }
}
