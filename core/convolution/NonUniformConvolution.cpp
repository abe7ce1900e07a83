/*
 * Runs a head convolution and a set of larger-partition stages side by side and sums their outputs
 * into one block. Each block of input goes into a shared history, the head writes the output, then
 * the stages read the history and add their parts. A new response follows a second path: the head
 * takes it directly, while the stages read theirs from the held copy, which must therefore be
 * updated before they are told to renew. The block counter ties both paths to the same timeline.
 */
#include "convolution/NonUniformConvolution.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace halvox::velk {

// The head is built from the plan member, so plan must stay declared before head in the class.
NonUniformConvolution::NonUniformConvolution(double sampleRate, std::uint64_t b, std::uint64_t p,
                                             const PartitionPlan& chosen)
    : blockSize(b), partitions(std::max<std::uint64_t>(p, 1)), plan(chosen),
      head(sampleRate, b, plan.headPartitions, 1), inputBlock(b)
{
    if (plan.stages.empty() || plan.coveredBlocks() < partitions)
        throw std::invalid_argument("a non-uniform convolution needs stages that cover its partitions");
    // Sized by covered blocks, because the last stage rounds up to whole partitions: P = 100 with
    // one stage of m = 2 starting at block 5 gives 48 partitions and covers 101 blocks. The stages
    // keep raw pointers into this array, so it must not be reallocated once they exist.
    held = fft::AlignedArray<float>((plan.coveredBlocks() - plan.headPartitions) * blockSize);
    std::uint64_t historyLength = 0;
    for (const PartitionPlan::Stage& s : plan.stages) {
        const float* base = held.data() + (s.offsetBlocks - plan.headPartitions) * blockSize;
        stages.push_back(
            std::make_unique<ConvolutionStage>(blockSize, s.blocksPerPartition, s.delayBlocks, s.partitions, base));
        // All stages read one history, so it is sized for the most demanding of them.
        historyLength = std::max(historyLength, stages.back()->historyNeeded());
    }
    history = std::make_unique<InputHistory>(blockSize, historyLength);
}

void NonUniformConvolution::process(ChannelView channel) { process(channel, channel); }

void NonUniformConvolution::process(ChannelView in, ChannelView out)
{
    const std::uint64_t B = blockSize;
    const std::uint64_t inCount = std::min(B, in.empty() ? std::uint64_t{0} : in.frames);
    const std::uint64_t outCount = std::min(B, out.empty() ? std::uint64_t{0} : out.frames);
    // The input is kept before the head writes out, which may be the same memory.
    history->write(in.data, inCount);
    head.process(in, out);
    // Stages add into out, so they must run after the head has filled it.
    for (auto& stage : stages)
        stage->process(block, *history, out.data, outCount);
    // Advanced last, so between calls it holds the number of the next block, which is what
    // renewAllNow expects.
    ++block;
}

void NonUniformConvolution::copyToHeld(ChannelView response, std::uint64_t first, std::uint64_t end)
{
    const std::uint64_t B = blockSize;
    const std::uint64_t length = response.empty() ? 0 : response.frames;
    for (std::uint64_t q = std::max(first, plan.headPartitions); q < std::min(end, partitions); ++q) {
        // A response shorter than P x B counts as zero beyond its end.
        const std::uint64_t start = q * B;
        // Testing start first keeps the unsigned subtraction from wrapping. With B = 64 and 350
        // samples, q = 5 starts at 320 and copies 30, leaving 34 zeros; q = 6 starts at 384 and is
        // all zeros.
        const std::uint64_t count = start < length ? std::min(B, length - start) : 0;
        float* dst = held.data() + (q - plan.headPartitions) * B;
        if (count > 0)
            std::memcpy(dst, response.data + start, count * sizeof(float));
        std::fill(dst + count, dst + B, 0.0f);
    }
}

void NonUniformConvolution::setImpulseResponse(ChannelView response)
{
    head.setImpulseResponse(response);
    copyToHeld(response, 0, partitions);
    for (auto& stage : stages)
        stage->renewAllNow(block, *history);
}

void NonUniformConvolution::setImpulseResponse(ChannelView response, std::uint64_t first, std::uint64_t end)
{
    end = std::min(end, partitions);
    if (first >= end)
        return;
    head.setImpulseResponse(response, first, std::min(end, plan.headPartitions));
    if (end <= plan.headPartitions)
        return;
    copyToHeld(response, first, end);
    for (std::size_t s = 0; s < stages.size(); ++s) {
        const PartitionPlan::Stage& stage = plan.stages[s];
        const std::uint64_t stageEnd = stage.offsetBlocks + stage.partitions * stage.blocksPerPartition;
        const std::uint64_t a = std::max(first, stage.offsetBlocks);
        const std::uint64_t b = std::min(end, stageEnd);
        if (a >= b)
            continue;
        // Any overlap marks the whole stage partition, and b - 1 is the last block of the
        // half-open range. For a stage at block 5 with m = 2, blocks 6 to 8 (a = 6, b = 9) mark
        // partitions 0 and 1.
        for (std::uint64_t j = (a - stage.offsetBlocks) / stage.blocksPerPartition;
             j <= (b - 1 - stage.offsetBlocks) / stage.blocksPerPartition; ++j)
            stages[s]->markChanged(j);
    }
}

std::uint64_t NonUniformConvolution::lastTransformPoints() const
{
    std::uint64_t points = 4 * blockSize;
    for (const auto& stage : stages)
        points += stage->lastTransformPoints();
    return points;
}

bool NonUniformConvolution::isRenewing() const
{
    return std::any_of(stages.begin(), stages.end(), [](const auto& s) { return s->isRenewing(); });
}

} // namespace halvox::velk
