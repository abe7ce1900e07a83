#pragma once

#include "buffers/MultichannelBuffer.h"
#include "formats/IOutputFormat.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Processes a buffer in place.
class IInPlaceProcessor {
public:
    virtual ~IInPlaceProcessor() = default;
    virtual void process(MultichannelBuffer& buffer) = 0;
};

// Processes one channel in place.
class IChannelProcessor {
public:
    virtual ~IChannelProcessor() = default;
    virtual void process(ChannelView channel) = 0;
};

// Renders an input buffer into an output buffer of the output format's channel count and
// the input's frame count; writes all of the output.
class ISpatialProcessor {
public:
    virtual ~ISpatialProcessor() = default;
    virtual void process(const MultichannelBuffer& input, MultichannelBuffer& output) = 0;
};

struct SpatializerDirection {
    float azimuth = 0.0f;   // degrees, negative to the left
    float elevation = 0.0f; // degrees
    bool valid = false;
};

// Places a mono signal into a multichannel buffer.
class ISpatializer {
public:
    virtual ~ISpatializer() = default;
    // The next block is rendered from this position with these linear gains.
    virtual void setPosition(const SpatializerDirection& direction, float gain, float lfeGain) = 0;
    // Adds the positioned mono input to the output channels.
    virtual void process(ChannelView input, MultichannelBuffer& output) = 0;
};

class ISpatializerFactory {
public:
    virtual ~ISpatializerFactory() = default;
    virtual void create(std::unique_ptr<ISpatializer>& out, std::uint64_t blockSize, double sampleRate,
                        const IOutputFormat* format) const = 0;
};

// A linear gain ramp applied in place.
class IFade : public IInPlaceProcessor {
public:
    virtual float getStep() const = 0;
};

class IFadeFactory {
public:
    virtual ~IFadeFactory() = default;
    virtual void create(std::unique_ptr<IFade>& out, const std::int64_t& lengthMs, std::uint64_t sampleRate,
                        float startGain, float targetGain) const = 0;
};

class IEngine {
public:
    virtual ~IEngine() = default;
    virtual void process(const MultichannelBuffer& input, MultichannelBuffer& output) = 0;
    virtual std::uint64_t getNumOutputChannels() const = 0;
};

} // namespace halvox::velk
