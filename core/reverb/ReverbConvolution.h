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
// first audio block only convolves. A long response is cut into segments of consecutive
// partitions, each convolved on its own with the input delayed by its start. A new room size
// then renews one channel of one segment per block, from the head's left channel in the block
// that sees the change to the last segment's right channel, instead of transforming the whole
// response at once. A response of at most minimumSegmentPartitions partitions is one segment,
// and both its channels are renewed in the block that sees the change.
class ReverbConvolution {
public:
    // Makes one convolution of the given number of partitions at the reverb's block size.
    using ConvolutionMaker = std::function<void(std::unique_ptr<IConvolution>&, std::uint64_t partitions)>;

    static constexpr std::uint64_t minimumSegmentPartitions = 64;

    ReverbConvolution(std::unique_ptr<IReverbFilter> filter, const ConvolutionMaker& makeConvolution,
                      std::uint64_t blockSize, float roomSize);

    // At the start of every block with the view's room size.
    void update(float roomSize);
    // Convolves B samples of the mono input into channels 0 and 1 of out.
    void process(ChannelView input, const MultichannelBuffer& out);
    // The convolutions' level correction, which the owner applies.
    float getGain() const;

    std::uint64_t getNumSegments() const { return segments.size(); }
    // Whether every segment plays the response of this room size.
    bool isSettledAt(float roomSize) const;

    // Partitions per segment for a response of P partitions: at least minimumSegmentPartitions,
    // and about sqrt(2P), which balances the transforms a change costs per block against the
    // two extra transforms each segment costs in every block.
    static std::uint64_t segmentPartitionsFor(std::uint64_t partitions);

private:
    struct Segment {
        std::uint64_t firstPartition = 0;
        std::uint64_t partitions = 0;
        float written = 0.0f;     // the room size of its part of the response buffer
        float roomSize[2] = {};   // the room size each channel's convolution plays
        std::unique_ptr<IConvolution> convolutions[2];
    };

    // Channel 0 first writes the segment's part of the response for the room size; channel 1
    // takes what channel 0 wrote.
    void renew(Segment& segment, std::uint64_t channel, float roomSize);

    std::unique_ptr<IReverbFilter> filter;
    std::uint64_t blockSize;
    std::vector<Segment> segments;
    MultichannelBuffer response; // 2 x (P + 1) x B
    // The last blocks of input, one per block of the latest segment's delay.
    std::vector<float> history;
    std::uint64_t historyBlocks = 1;
    std::uint64_t newestBlock = 0;
    MultichannelBuffer scratch; // 1 x B
    bool renewing = false;
    std::size_t next = 0;
    std::uint64_t nextChannel = 0;
};

// Convolutions from a factory at the filter's bin-limit divisor.
ReverbConvolution::ConvolutionMaker reverbConvolutionMaker(const IConvolutionFactory& factory, double sampleRate,
                                                           std::uint64_t blockSize, const IReverbFilter& filter);

} // namespace halvox::velk
