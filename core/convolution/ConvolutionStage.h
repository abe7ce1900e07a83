#pragma once

#include "fft/AlignedArray.h"
#include "fft/FourStepRealFft.h"

#include <cstdint>
#include <vector>

namespace halvox::velk {

// The input of a convolution, kept long enough for its largest stage: a ring written twice, at
// i and at i + R, so that any window of up to R samples is contiguous.
class InputHistory {
public:
    InputHistory(std::uint64_t blockSize, std::uint64_t samples);

    // Appends one block of B samples (fewer are padded with zeros).
    void write(const float* samples, std::uint64_t count);
    // The `length` samples that end at absolute sample `end` (a multiple of `length` / 2);
    // samples before the first block are zero.
    const float* window(std::uint64_t end, std::uint64_t length) const;

private:
    std::uint64_t blockSize;
    std::uint64_t size; // R, a power of two
    std::uint64_t written = 0;
    fft::AlignedArray<float> ring; // 2R
};

// One stage of a non-uniformly partitioned convolution: N partitions of M = m x B samples that
// start D = (2m - 1 + sigma) x B samples into the response.
//
// The input arrives in frames of M samples (m blocks). The work of one frame - the forward
// transform of its window of 2M samples, the multiply-accumulate with the N filter spectra and
// the inverse transform - is cut into steps that run over m consecutive blocks, starting sigma
// blocks after the frame is complete; its last block then plays the first B of the M results,
// and the following blocks the rest, while the next frame is worked on. No block runs a whole
// transform of 2M. The spectra multiplied with older frames go first, the newest frame's last,
// so a renewed first partition is needed as late as possible.
//
// A partition whose response changed is renewed in the background: transformed a few steps per
// block from the owner's time-domain copy into a spare spectrum, which then takes its place.
class ConvolutionStage {
public:
    // heldResponse: the owner's copy of this stage's N x M response samples; it must outlive
    // the stage and change only through the owner's calls of markChanged.
    ConvolutionStage(std::uint64_t blockSize, std::uint64_t blocksPerPartition, std::uint64_t delayBlocks,
                     std::uint64_t partitions, const float* heldResponse);

    std::uint64_t getPartitionLength() const { return length; }
    std::uint64_t getNumPartitions() const { return partitions; }
    // The history this stage needs, in samples.
    std::uint64_t historyNeeded() const;

    // Block number `block` (0 for the first): this block's steps, then renewal steps, then adds
    // this stage's B output samples (count of them) into out.
    void process(std::uint64_t block, const InputHistory& history, float* out, std::uint64_t count);

    // Transforms every partition now from the held response and drops pending renewals; the
    // frames in flight before block `nextBlock` are worked again with the new spectra, so from
    // that block on the whole output follows the new response.
    void renewAllNow(std::uint64_t nextBlock, const InputHistory& history);
    // Partition j of the held response changed: renew it within the next blocks. A partition
    // changed again while it is being transformed starts over once the owner stops changing it.
    void markChanged(std::uint64_t partition);

    // Transform points run in the last process call (steps of frames and of renewals).
    std::uint64_t lastTransformPoints() const { return transformPoints; }
    bool isRenewing() const;

private:
    enum class Kind : std::uint8_t { MultiplyOld, ForwardColumns, ForwardRows, MultiplyNew, InverseRows, InverseColumns };
    struct Step {
        Kind kind;
        std::uint32_t index;
    };

    void buildSchedule();
    void runStep(const Step& step, std::uint64_t frame, const InputHistory& history);
    void renewSteps();
    // N + 1 slots: the frame in flight and the N before it, so a finished frame can be worked again.
    float* delaySpectrum(std::uint64_t frame) { return delayLine.data() + (frame % (partitions + 1)) * stride; }

    std::uint64_t blockSize;
    std::uint64_t blocksPerPartition; // m
    std::uint64_t delayBlocks;        // sigma
    std::uint64_t partitions;         // N
    std::uint64_t length;             // M
    const float* heldResponse;
    fft::FourStepRealFft fft;
    std::uint64_t stride; // floats per split spectrum
    float scale;

    fft::AlignedArray<float> delayLine;  // N + 1 spectra, the spectrum of frame G at G mod (N + 1)
    fft::AlignedArray<float> filterData; // N + 1 spectra: the filter and one spare
    std::vector<float*> filter;          // partition j's spectrum
    float* spare = nullptr;
    fft::AlignedArray<float> accumulator;
    fft::AlignedArray<fft::Complex> work;
    fft::AlignedArray<float> results; // two of 2M: frames alternate

    std::vector<Step> steps;
    std::vector<std::uint32_t> slotStart; // m + 1 boundaries into steps
    std::uint64_t transformPoints = 0;

    // Renewal.
    std::vector<std::uint8_t> changed;
    std::vector<std::uint8_t> changedThisBlock;
    std::int64_t renewing = -1; // the partition being transformed
    std::uint64_t renewalStep = 0;
    std::uint64_t renewalStepsPerBlock = 1;
    fft::AlignedArray<float> staging; // 2M, the second half zero
    fft::AlignedArray<fft::Complex> renewalWork;
};

} // namespace halvox::velk
