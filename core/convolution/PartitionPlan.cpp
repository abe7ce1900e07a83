#include "convolution/PartitionPlan.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace halvox::velk {

namespace {

// Rough costs, fitted to FFTW and the multiply-accumulate on a current x86 core. Only their
// ratios matter: they decide where a stage pays.
constexpr double fftNsPerPointLog = 0.22;      // a real transform of n points: n log2 n of these
constexpr double fourStepOverhead = 1.4;       // the four-step transform's extra passes
constexpr double macNsPerBin = 0.3;            // one complex multiply-accumulate, from memory
constexpr double stageNsPerBlock = 150.0;      // a stage's bookkeeping and output per block
constexpr double requiredSaving = 0.9;         // a plan with stages must be this much cheaper

double fftCost(double points) { return fftNsPerPointLog * points * std::log2(points); }

// The four-step transform stores (N1 / 2 + 1) x N2 bins for 2M points.
double stageBins(std::uint64_t length)
{
    const std::uint64_t points = 2 * length;
    const std::uint64_t columns = std::uint64_t{1} << (std::countr_zero(points) / 2);
    return static_cast<double>((points / columns / 2 + 1) * columns);
}

// The smallest stage start at or after `minimum` that keeps the previous stage's partitions whole.
std::uint64_t alignedStart(std::uint64_t minimum, std::uint64_t previousStart, std::uint64_t previousBlocks)
{
    if (minimum <= previousStart)
        return previousStart + previousBlocks;
    const std::uint64_t span = minimum - previousStart;
    return previousStart + (span + previousBlocks - 1) / previousBlocks * previousBlocks;
}

// A plan with stages of the given partition sizes (in blocks), or an empty optional-like plan
// (no head) when the sizes do not fit the response.
PartitionPlan planWith(const std::vector<std::uint64_t>& sizes, std::uint64_t partitions)
{
    PartitionPlan plan;
    std::uint64_t previousStart = 0, previousBlocks = 1;
    for (const std::uint64_t m : sizes) {
        // The delay of m blocks leaves a renewal that arrives a range at a time room to be
        // transformed before new input meets it.
        const std::uint64_t start = alignedStart(2 * m - 1 + m, previousStart, previousBlocks);
        if (start >= partitions)
            return {};
        if (plan.stages.empty())
            plan.headPartitions = start;
        else
            plan.stages.back().partitions = (start - previousStart) / previousBlocks;
        plan.stages.push_back({m, start - (2 * m - 1), start, 0});
        previousStart = start;
        previousBlocks = m;
    }
    auto& last = plan.stages.back();
    last.partitions = (partitions - last.offsetBlocks + last.blocksPerPartition - 1) / last.blocksPerPartition;
    return plan;
}

} // namespace

std::uint64_t PartitionPlan::coveredBlocks() const
{
    if (stages.empty())
        return headPartitions;
    const Stage& last = stages.back();
    return last.offsetBlocks + last.partitions * last.blocksPerPartition;
}

double PartitionPlan::estimatedCost(std::uint64_t blockSize) const
{
    const double B = static_cast<double>(blockSize);
    double cost = 2.0 * fftCost(2.0 * B) + static_cast<double>(headPartitions) * (B + 1.0) * macNsPerBin;
    for (const Stage& s : stages) {
        const std::uint64_t length = s.blocksPerPartition * blockSize;
        const double perFrame = 2.0 * fourStepOverhead * fftCost(2.0 * static_cast<double>(length)) +
                                static_cast<double>(s.partitions) * stageBins(length) * macNsPerBin;
        cost += perFrame / static_cast<double>(s.blocksPerPartition) + stageNsPerBlock;
    }
    return cost;
}

PartitionPlan uniformPlan(std::uint64_t partitions)
{
    PartitionPlan plan;
    plan.headPartitions = std::max<std::uint64_t>(partitions, 1);
    return plan;
}

PartitionPlan cheapestStagedPlan(std::uint64_t blockSize, std::uint64_t partitions)
{
    PartitionPlan best;
    if (blockSize == 0 || !std::has_single_bit(blockSize))
        return best;
    double bestCost = 0.0;
    // Partition sizes: powers of two from 32 samples (the smallest four-step transform) up to
    // the largest, growing by at least a factor of 2 from stage to stage; at most three stages.
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t m = 2; m * blockSize <= largestPartitionLength; m *= 2)
        if (m * blockSize >= 32)
            sizes.push_back(m);
    const auto consider = [&](const std::vector<std::uint64_t>& chosen) {
        PartitionPlan plan = planWith(chosen, partitions);
        if (plan.stages.empty())
            return;
        const double cost = plan.estimatedCost(blockSize);
        if (best.stages.empty() || cost < bestCost) {
            bestCost = cost;
            best = std::move(plan);
        }
    };
    for (std::size_t a = 0; a < sizes.size(); ++a) {
        consider({sizes[a]});
        for (std::size_t b = a + 1; b < sizes.size(); ++b) {
            consider({sizes[a], sizes[b]});
            for (std::size_t c = b + 1; c < sizes.size(); ++c)
                consider({sizes[a], sizes[b], sizes[c]});
        }
    }
    return best;
}

PartitionPlan choosePartitionPlan(std::uint64_t blockSize, std::uint64_t partitions, int binLimitDivisor)
{
    PartitionPlan uniform = uniformPlan(partitions);
    if (binLimitDivisor != 1)
        return uniform;
    PartitionPlan staged = cheapestStagedPlan(blockSize, partitions);
    if (staged.stages.empty() ||
        staged.estimatedCost(blockSize) > requiredSaving * uniform.estimatedCost(blockSize))
        return uniform;
    return staged;
}

} // namespace halvox::velk
