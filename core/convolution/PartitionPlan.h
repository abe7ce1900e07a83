#pragma once

#include <cstdint>
#include <vector>

namespace halvox::velk {

// How a convolution of P partitions of B samples is cut: the first `headPartitions` partitions
// of B samples, then stages of larger partitions, each of `blocksPerPartition` x B samples,
// starting `offsetBlocks` blocks into the response. A stage's partition is transformed and
// multiplied a step at a time over the blocks that follow its input, so it starts
// 2 x blocksPerPartition - 1 + delayBlocks blocks in: the delay gives a renewed response time to
// be transformed before new input meets it. No stages: a uniform convolution.
struct PartitionPlan {
    struct Stage {
        std::uint64_t blocksPerPartition = 0; // m: partitions of m x B samples
        std::uint64_t delayBlocks = 0;        // sigma: offsetBlocks = 2m - 1 + sigma
        std::uint64_t offsetBlocks = 0;       // where the stage starts, in blocks of B
        std::uint64_t partitions = 0;         // N
    };

    std::uint64_t headPartitions = 0;
    std::vector<Stage> stages;

    // Blocks of B that the plan covers (at least the P it was made for).
    std::uint64_t coveredBlocks() const;
    // Estimated cost of one block, in nanoseconds of this machine's kind.
    double estimatedCost(std::uint64_t blockSize) const;
};

// The largest partition a stage uses, in samples.
constexpr std::uint64_t largestPartitionLength = 8192;

// A uniform plan of P partitions.
PartitionPlan uniformPlan(std::uint64_t partitions);

// The plan with stages that the cost estimate finds cheapest, or none (no stages) where no
// stage fits: B not a power of two, or too few partitions.
PartitionPlan cheapestStagedPlan(std::uint64_t blockSize, std::uint64_t partitions);

// The cheapest plan by the cost estimate: uniform where the response is too short for a stage to
// pay, and always where the bin-limit divisor is above 1 (the band limit belongs to partitions of
// B) or B is not a power of two.
PartitionPlan choosePartitionPlan(std::uint64_t blockSize, std::uint64_t partitions, int binLimitDivisor);

} // namespace halvox::velk
