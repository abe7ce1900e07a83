#pragma once

#include "buffers/MultichannelBuffer.h"
#include "convolution/IConvolution.h"
#include "reverb/IReverbFilter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace halvox::velk {

// The two convolutions of a reverb with the filter that keeps their room response in step
// with the room size.
//
// The response of the starting room size is transformed where the reverb is built, so the
// first audio block only convolves. Each channel is one convolution of the whole response. A
// new room size renews a long response a range of partitions per block, both channels at once,
// from the head in the block that sees the change to the tail, instead of transforming the
// whole response in one block. Partition k meets input that is k blocks old, and the walk
// passes it within k blocks, so input from the change on plays the new response throughout (a
// convolution with larger partitions far into the response renews those over the next blocks,
// early enough for the same to hold). A
// response of at most wholeRenewalPartitions partitions is renewed whole in the block that sees
// the change.
class ReverbConvolution {
public:
    // Makes one convolution of the given number of partitions at the reverb's block size.
    using ConvolutionMaker = std::function<void(std::unique_ptr<IConvolution>&, std::uint64_t partitions)>;

    static constexpr std::uint64_t wholeRenewalPartitions = 64;

    ReverbConvolution(std::unique_ptr<IReverbFilter> filter, const ConvolutionMaker& makeConvolution,
                      std::uint64_t blockSize, float roomSize);

    // At the start of every block with the view's room size.
    void update(float roomSize);
    // Convolves B samples of the mono input into channels 0 and 1 of out.
    void process(ChannelView input, const MultichannelBuffer& out);
    // The convolutions' level correction, which the owner applies.
    float getGain() const;

    // The ranges a renewal walks, one per block.
    std::uint64_t getNumRanges() const { return ranges.size(); }
    // Whether every range plays the response of this room size.
    bool isSettledAt(float roomSize) const;

    // Partitions renewed per block for a response of P partitions: all of them up to
    // wholeRenewalPartitions, else about sqrt(P / 8), so that a walk takes about sqrt(8P)
    // blocks at 2 sqrt(P / 8) transforms a block.
    static std::uint64_t renewalPartitionsFor(std::uint64_t partitions);

private:
    struct Range {
        std::uint64_t firstPartition = 0;
        std::uint64_t endPartition = 0;
        float roomSize = 0.0f; // what both convolutions play in this range
    };

    void renew(Range& range, float roomSize);

    std::unique_ptr<IReverbFilter> filter;
    std::uint64_t blockSize;
    std::uint64_t partitions;
    std::vector<Range> ranges;
    MultichannelBuffer response; // 2 x (P + 1) x B
    std::unique_ptr<IConvolution> convolutions[2];
    bool renewing = false;
    std::size_t next = 0;
};

// Convolutions from a factory at the filter's bin-limit divisor.
ReverbConvolution::ConvolutionMaker reverbConvolutionMaker(const IConvolutionFactory& factory, double sampleRate,
                                                           std::uint64_t blockSize, const IReverbFilter& filter);

} // namespace halvox::velk
