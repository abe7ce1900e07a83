#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"
#include "filters/IGenericBiquadFilter.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Switches a filter in and out with a linear cross-fade between the dry and the filtered
// signal. Fully off, the channel passes untouched and the filter does not run, so it keeps
// its state until it is switched on again.
class GenericBiquadCrossfader : public IChannelProcessor {
public:
    // switchOn belongs to the owner and is read at every process call.
    GenericBiquadCrossfader(std::unique_ptr<IChannelProcessor> filter, std::uint64_t blockSize,
                            const bool* switchOn, std::uint64_t fadeLengthMs, double sampleRate);

    void process(ChannelView channel) override;

    float getStep() const { return step; }
    float getPosition() const { return position; }

private:
    void processChunk(ChannelView chunk);

    std::unique_ptr<IChannelProcessor> filter;
    MultichannelBuffer scratch;
    float* dry;
    float step;
    const bool* switchOn;
    float position = 0.0f;
};

class IGenericBiquadCrossfaderFactory {
public:
    virtual ~IGenericBiquadCrossfaderFactory() = default;
    virtual void create(std::unique_ptr<IChannelProcessor>& out, std::unique_ptr<IGenericBiquadFilter> filter,
                        std::uint64_t blockSize, const bool* switchOn, const std::uint64_t* fadeLengthMs,
                        double sampleRate) const = 0;
};

class GenericBiquadCrossfaderFactory : public IGenericBiquadCrossfaderFactory {
public:
    void create(std::unique_ptr<IChannelProcessor>& out, std::unique_ptr<IGenericBiquadFilter> filter,
                std::uint64_t blockSize, const bool* switchOn, const std::uint64_t* fadeLengthMs,
                double sampleRate) const override;
};

} // namespace halvox::velk
