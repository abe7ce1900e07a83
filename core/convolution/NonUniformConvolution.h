#pragma once

#include "convolution/Convolution.h"
#include "convolution/ConvolutionStage.h"
#include "convolution/IConvolution.h"
#include "convolution/PartitionPlan.h"
#include "engine/Processors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// A long response in partitions that grow along it: the head in partitions of B, exactly the
// uniform convolution of those partitions (so the latency stays one block, and a response that
// fits the head gives the uniform convolution's output bit for bit), the rest in stages of
// larger partitions (ConvolutionStage) whose transforms are spread over the blocks after
// their input arrives. Everything runs in process on the caller's thread.
//
// A whole new response is transformed at once and plays from the next block on. A ranged
// renewal renews the head's partitions of the range at once; a stage's partitions are renewed
// over the next blocks, the earliest first, from a copy of the response kept here. A stage
// starts 2m - 1 + m blocks into the response, so that for a renewal walking from the head to the
// tail a few partitions per block (as the reverb's does) each renewed stage partition is ready
// before input from the walk's start meets it.
class NonUniformConvolution : public IConvolution, public IChannelProcessor {
public:
    NonUniformConvolution(double sampleRate, std::uint64_t blockSize, std::uint64_t partitions,
                          const PartitionPlan& plan);

    void process(ChannelView channel) override;
    void process(ChannelView in, ChannelView out) override;
    void setImpulseResponse(ChannelView response) override;
    void setImpulseResponse(ChannelView response, std::uint64_t firstPartition, std::uint64_t endPartition) override;
    float getGain() const override { return head.getGain(); }

    const PartitionPlan& getPlan() const { return plan; }
    // Transform points (samples of real transforms, bins of complex ones) run in the last
    // process call, the head's two transforms of 2B included.
    std::uint64_t lastTransformPoints() const;
    // Whether a ranged renewal still has stage partitions to transform.
    bool isRenewing() const;

private:
    void copyToHeld(ChannelView response, std::uint64_t firstPartition, std::uint64_t endPartition);

    std::uint64_t blockSize;
    std::uint64_t partitions;
    PartitionPlan plan;
    Convolution head;
    fft::AlignedArray<float> held; // the response from the first stage on, as the stages play it
    std::vector<std::unique_ptr<ConvolutionStage>> stages;
    std::unique_ptr<InputHistory> history;
    fft::AlignedArray<float> inputBlock; // B, for inputs shorter than a block
    std::uint64_t block = 0;
};

} // namespace halvox::velk
