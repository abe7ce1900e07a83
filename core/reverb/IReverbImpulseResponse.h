#pragma once

#include "buffers/MultichannelBuffer.h"
#include "rooms/VirtualAcoustics.h"

#include <cstdint>
#include <string>

namespace halvox::velk {

// The stereo room response of one room type, brought to the running sample rate.
class IReverbImpulseResponse {
public:
    virtual ~IReverbImpulseResponse() = default;
    virtual void load(double sampleRate, std::int32_t fileSampleRate, VirtualAcoustics::Type roomType,
                      const std::string& path) = 0;
    // Stereo frames held.
    virtual std::uint64_t getNumFrames() const = 0;
    // Writes gain x left into channel 0 and gain x right into channel 1 for the first
    // getNumFrames frames; the buffer has 2 channels and at least that many frames.
    virtual void fill(MultichannelBuffer& buffer) const = 0;
    // The same for frames [firstFrame, min(endFrame, getNumFrames())) only.
    virtual void fill(MultichannelBuffer& buffer, std::uint64_t firstFrame, std::uint64_t endFrame) const = 0;
};

} // namespace halvox::velk
