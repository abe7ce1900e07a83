#include "convolution/ConvolutionStage.h"

#include "convolution/MultiplyAccumulate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace halvox::velk {

InputHistory::InputHistory(std::uint64_t b, std::uint64_t samples)
    : blockSize(b), size(std::bit_ceil(std::max(samples, b))), ring(2 * size)
{
}

void InputHistory::write(const float* samples, std::uint64_t count)
{
    const std::uint64_t p = written % size;
    for (float* dst : {ring.data() + p, ring.data() + p + size}) {
        if (count > 0)
            std::memcpy(dst, samples, count * sizeof(float));
        std::fill(dst + count, dst + blockSize, 0.0f);
    }
    written += blockSize;
}

const float* InputHistory::window(std::uint64_t end, std::uint64_t length) const
{
    // Before the first block the ring is still zero, so a window reaching back before sample 0
    // wraps into silence.
    const std::uint64_t start = (end + size - length % size) % size;
    return ring.data() + start;
}

ConvolutionStage::ConvolutionStage(std::uint64_t b, std::uint64_t m, std::uint64_t sigma, std::uint64_t n,
                                   const float* held)
    : blockSize(b), blocksPerPartition(m), delayBlocks(sigma), partitions(std::max<std::uint64_t>(n, 1)),
      length(m * b), heldResponse(held), fft(length), stride(2 * fft.bins()),
      scale(1.0f / static_cast<float>(2 * length)), delayLine((partitions + 1) * stride),
      filterData((partitions + 1) * stride), accumulator(stride), work(fft.bins()), results(4 * length),
      changed(partitions, 0), changedThisBlock(partitions, 0), staging(2 * length), renewalWork(fft.bins())
{
    for (std::uint64_t j = 0; j < partitions; ++j)
        filter.push_back(filterData.data() + j * stride);
    spare = filterData.data() + partitions * stride;
    buildSchedule();
    // One renewal takes at most a quarter of a frame's blocks.
    const std::uint64_t renewal = fft.columnSteps() + fft.rowSteps();
    const std::uint64_t blocks = std::max<std::uint64_t>(1, m / 4);
    renewalStepsPerBlock = (renewal + blocks - 1) / blocks;
}

std::uint64_t ConvolutionStage::historyNeeded() const
{
    // The window of frame G (2M samples) is read until 2m - 1 + sigma blocks after the frame
    // began; one block more of margin.
    return (3 * blocksPerPartition + delayBlocks + 1) * blockSize;
}

void ConvolutionStage::buildSchedule()
{
    // Relative costs of the steps, measured on FFTW: a column step (strided real transforms)
    // costs about 4 ns a point, a row step 1.5, a multiply-accumulate 0.5 a bin.
    const double columnCost = 4.0 * static_cast<double>(fft.columnStepPoints());
    const double rowCost = 1.5 * static_cast<double>(fft.rowStepPoints());
    const double multiplyCost = 0.5 * static_cast<double>(fft.bins());

    std::vector<double> costs;
    const auto add = [&](Kind kind, std::uint64_t index, double cost) {
        steps.push_back({kind, static_cast<std::uint32_t>(index)});
        costs.push_back(cost);
    };
    for (std::uint64_t j = partitions - 1; j >= 1; --j)
        add(Kind::MultiplyOld, j, multiplyCost);
    for (std::uint64_t g = 0; g < fft.columnSteps(); ++g)
        add(Kind::ForwardColumns, g, columnCost);
    for (std::uint64_t r = 0; r < fft.rowSteps(); ++r)
        add(Kind::ForwardRows, r, rowCost);
    add(Kind::MultiplyNew, 0, multiplyCost);
    for (std::uint64_t r = 0; r < fft.rowSteps(); ++r)
        add(Kind::InverseRows, r, rowCost);
    for (std::uint64_t g = 0; g < fft.columnSteps(); ++g)
        add(Kind::InverseColumns, g, columnCost);

    double total = 0.0;
    for (double c : costs)
        total += c;
    const auto m = blocksPerPartition;
    slotStart.assign(m + 1, static_cast<std::uint32_t>(steps.size()));
    // Step i goes to the slot its cost's midpoint falls in; slots stay in order.
    double before = 0.0;
    std::vector<std::uint64_t> slotOf(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double middle = before + 0.5 * costs[i];
        slotOf[i] = std::min<std::uint64_t>(m - 1, static_cast<std::uint64_t>(static_cast<double>(m) * middle / total));
        before += costs[i];
    }
    for (std::uint64_t s = 0; s <= m; ++s) {
        std::size_t i = 0;
        while (i < steps.size() && slotOf[i] < s)
            ++i;
        slotStart[s] = static_cast<std::uint32_t>(i);
    }
}

void ConvolutionStage::runStep(const Step& step, std::uint64_t frame, const InputHistory& history)
{
    static const MultiplyAccumulateKernel multiplyAccumulate = selectedMultiplyAccumulate();
    const std::uint64_t blocks = fft.splitBlocks();
    switch (step.kind) {
    case Kind::MultiplyOld:
        if (step.index == partitions - 1)
            accumulator.zero();
        multiplyAccumulate(accumulator.data(), delaySpectrum(frame + partitions + 1 - step.index), filter[step.index],
                           blocks);
        break;
    case Kind::ForwardColumns:
        fft.forwardColumns(step.index, history.window((frame + 1) * length, 2 * length), work.data());
        transformPoints += fft.columnStepPoints();
        break;
    case Kind::ForwardRows:
        fft.forwardRows(step.index, work.data(), delaySpectrum(frame));
        transformPoints += fft.rowStepPoints();
        break;
    case Kind::MultiplyNew:
        if (partitions == 1)
            accumulator.zero();
        multiplyAccumulate(accumulator.data(), delaySpectrum(frame), filter[0], blocks);
        break;
    case Kind::InverseRows:
        fft.inverseRows(step.index, accumulator.data(), work.data());
        transformPoints += fft.rowStepPoints();
        break;
    case Kind::InverseColumns:
        fft.inverseColumns(step.index, work.data(), results.data() + (frame & 1) * 2 * length);
        transformPoints += fft.columnStepPoints();
        break;
    }
}

void ConvolutionStage::process(std::uint64_t block, const InputHistory& history, float* out, std::uint64_t count)
{
    transformPoints = 0;
    const std::uint64_t m = blocksPerPartition;
    if (block >= delayBlocks) {
        // Frame G (blocks Gm ... Gm + m - 1) is worked on in blocks (G + 1)m + sigma onwards.
        const std::uint64_t u = block - delayBlocks;
        if (u >= m) {
            const std::uint64_t frame = u / m - 1;
            const std::uint64_t slot = u % m;
            for (std::uint32_t i = slotStart[slot]; i < slotStart[slot + 1]; ++i)
                runStep(steps[i], frame, history);
        }
    }
    renewSteps();
    std::fill(changedThisBlock.begin(), changedThisBlock.end(), std::uint8_t{0});

    if (block + 1 < delayBlocks + 2 * m)
        return; // no frame has been finished yet
    const std::uint64_t next = block - delayBlocks + 1;
    const std::uint64_t frame = next / m - 2;
    const float* r = results.data() + (frame & 1) * 2 * length + length + (next % m) * blockSize;
    for (std::uint64_t i = 0; i < count; ++i)
        out[i] += r[i] * scale;
}

void ConvolutionStage::renewSteps()
{
    const std::uint64_t columnSteps = fft.columnSteps();
    const std::uint64_t total = columnSteps + fft.rowSteps();
    for (std::uint64_t budget = renewalStepsPerBlock; budget > 0; --budget) {
        if (renewing < 0) {
            // The earliest partition first: new input meets it first. One still being changed
            // waits for the owner to move on.
            std::uint64_t j = 0;
            while (j < partitions && !(changed[j] != 0 && changedThisBlock[j] == 0))
                ++j;
            if (j == partitions)
                return;
            renewing = static_cast<std::int64_t>(j);
            changed[j] = 0;
            renewalStep = 0;
            std::memcpy(staging.data(), heldResponse + j * length, length * sizeof(float));
        }
        if (renewalStep < columnSteps) {
            fft.forwardColumns(renewalStep, staging.data(), renewalWork.data());
            transformPoints += fft.columnStepPoints();
        } else {
            fft.forwardRows(renewalStep - columnSteps, renewalWork.data(), spare);
            transformPoints += fft.rowStepPoints();
        }
        if (++renewalStep == total) {
            std::swap(filter[static_cast<std::uint64_t>(renewing)], spare);
            renewing = -1;
        }
    }
}

void ConvolutionStage::renewAllNow(std::uint64_t nextBlock, const InputHistory& history)
{
    for (std::uint64_t j = 0; j < partitions; ++j) {
        std::memcpy(staging.data(), heldResponse + j * length, length * sizeof(float));
        fft.forward(staging.data(), renewalWork.data(), filter[j]);
    }
    std::fill(changed.begin(), changed.end(), std::uint8_t{0});
    renewing = -1;

    const std::uint64_t m = blocksPerPartition;
    if (nextBlock < delayBlocks + m)
        return; // no frame has been worked on yet
    const std::uint64_t u = nextBlock - delayBlocks;
    const std::uint64_t frame = u / m - 1, slot = u % m;
    // The finished frame that the next block still plays (unless the next block finishes the
    // frame in flight and plays that one).
    if (slot != m - 1 && frame >= 1)
        for (const Step& step : steps)
            runStep(step, frame - 1, history);
    // The steps the frame in flight has run so far.
    for (std::uint32_t i = 0; i < slotStart[slot]; ++i)
        runStep(steps[i], frame, history);
}

void ConvolutionStage::markChanged(std::uint64_t j)
{
    changed[j] = 1;
    changedThisBlock[j] = 1;
    if (renewing == static_cast<std::int64_t>(j))
        renewing = -1; // start over from the new samples
}

bool ConvolutionStage::isRenewing() const
{
    return renewing >= 0 || std::any_of(changed.begin(), changed.end(), [](std::uint8_t c) { return c != 0; });
}

} // namespace halvox::velk
