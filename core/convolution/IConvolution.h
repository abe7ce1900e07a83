#pragma once

#include "buffers/MultichannelBuffer.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Partitioned convolution of one channel at a fixed block size B, without latency.
class IConvolution {
public:
    virtual ~IConvolution() = default;
    // In place: the same as process(channel, channel).
    virtual void process(ChannelView channel) = 0;
    // Filters B new samples of in into out; the two may be the same memory.
    virtual void process(ChannelView in, ChannelView out) = 0;
    // Replaces the filter with the first P x B samples of the response (missing samples count as
    // zero); the input history is kept, so the new response applies from the next block on.
    virtual void setImpulseResponse(ChannelView response) = 0;
    // Replaces only partitions [firstPartition, endPartition) of the filter with the samples of
    // the whole response that belong to them; the other partitions keep playing what they held.
    // Renewing every range of a response gives the filter a whole set gives. Partitions near the
    // head apply from the next block on; one with larger partitions may renew those far into the
    // response over the following blocks, before input from this call on reaches them (for
    // ranges that walk from the head to the tail at least three partitions a block). An
    // implementation that cannot replace a part replaces the whole filter with the response.
    virtual void setImpulseResponse(ChannelView response, std::uint64_t firstPartition, std::uint64_t endPartition)
    {
        (void)firstPartition;
        (void)endPartition;
        setImpulseResponse(response);
    }
    // The level correction the owner applies to the output; the convolution never applies it.
    virtual float getGain() const = 0;
};

class IConvolutionFactory {
public:
    virtual ~IConvolutionFactory() = default;
    // blockSize B >= 1; partitions P (0 counts as 1); binLimitDivisor c >= 1 keeps bins below
    // B / c and bin B of every filter spectrum and zeroes the rest.
    virtual void create(std::unique_ptr<IConvolution>& out, double sampleRate, std::uint64_t blockSize,
                        std::uint64_t partitions, int binLimitDivisor) const = 0;
};

} // namespace halvox::velk
