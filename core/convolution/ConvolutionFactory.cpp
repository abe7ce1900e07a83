/*
 * Picks which convolution to build: grown partitions when the factory permits them and the plan
 * has stages, otherwise the uniform one. The process-wide flag is read during create, so changing
 * it leaves convolutions already built as they are.
 */
#include "convolution/ConvolutionFactory.h"

#include "convolution/Convolution.h"
#include "convolution/NonUniformConvolution.h"
#include "convolution/PartitionPlan.h"

#include <atomic>

namespace halvox::velk {

namespace {
std::atomic<bool> uniformOnly{false};
} // namespace

void ConvolutionFactory::create(std::unique_ptr<IConvolution>& out, double sampleRate, std::uint64_t blockSize,
                                std::uint64_t partitions, int binLimitDivisor) const
{
    // A zero block size or a divisor below 1 skips the planner and reaches Convolution, whose
    // constructor throws std::invalid_argument.
    if (partitioning == Partitioning::Growing && blockSize > 0 && binLimitDivisor >= 1 && !isUniformOnly()) {
        const PartitionPlan plan = choosePartitionPlan(blockSize, partitions, binLimitDivisor);
        if (!plan.stages.empty()) {
            out = std::make_unique<NonUniformConvolution>(sampleRate, blockSize, partitions, plan);
            return;
        }
    }
    // Convolution checks B and the divisor itself.
    out = std::make_unique<Convolution>(sampleRate, blockSize, partitions, binLimitDivisor);
}

void ConvolutionFactory::setUniformOnly(bool only) { uniformOnly.store(only, std::memory_order_relaxed); }

bool ConvolutionFactory::isUniformOnly() { return uniformOnly.load(std::memory_order_relaxed); }

} // namespace halvox::velk
