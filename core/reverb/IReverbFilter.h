#pragma once

#include "buffers/MultichannelBuffer.h"
#include "reverb/IReverbImpulseResponse.h"
#include "rooms/VirtualAcoustics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace halvox::velk {

// Keeps a reverb's response buffer in step with the room size.
class IReverbFilter {
public:
    virtual ~IReverbFilter() = default;
    // Called at the start of every reverb block with the view's room size.
    virtual void updateResponse(MultichannelBuffer& response, float roomSize) = 0;
    virtual std::uint64_t getNumPartitions() const = 0;
    virtual std::int32_t getUpsamplingFactor() const = 0;
    // Whether the last updateResponse rewrote the response.
    virtual bool hasChanged() const = 0;
    // Writes frames [firstFrame, endFrame) of the response for this room size, as
    // updateResponse writes them, whatever the last room size was; a range that reaches into
    // the tapered last 15 frames of the response writes all 15. Other frames stay. Lets a
    // reverb renew a long response a part at a time.
    virtual void writeResponse(MultichannelBuffer& response, float roomSize, std::uint64_t firstFrame,
                               std::uint64_t endFrame) = 0;
};

class IReverbFilterFactory {
public:
    virtual ~IReverbFilterFactory() = default;
    virtual void create(std::unique_ptr<IReverbFilter>& out, double sampleRate, std::uint64_t blockSize,
                        std::unique_ptr<IReverbImpulseResponse> impulseResponse, const std::string& dataFolder,
                        VirtualAcoustics::Type roomType) const = 0;
};

} // namespace halvox::velk
