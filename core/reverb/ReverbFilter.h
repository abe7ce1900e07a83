#pragma once

#include "binaural/FixedRampProcessor.h"
#include "reverb/IReverbFilter.h"
#include "reverb/RoomSizeEnvelope.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace halvox::velk {

// Owns a room response and writes it, shortened for the room size, into a reverb's response
// buffer whenever the room size changes.
class ReverbFilter : public IReverbFilter {
public:
    // Reads the response of the room type from the reverb data file of the rate's family.
    // Throws SampleRateNotSupportedException and what reading the file throws.
    ReverbFilter(double sampleRate, std::uint64_t blockSize, std::unique_ptr<IReverbImpulseResponse> response,
                 const std::string& dataFolder, VirtualAcoustics::Type roomType,
                 const IFixedRampProcessorFactory& ramps);

    // The buffer has 2 channels of at least the padded length P x B.
    void updateResponse(MultichannelBuffer& response, float roomSize) override;
    std::uint64_t getNumPartitions() const override { return partitions; }
    std::int32_t getUpsamplingFactor() const override { return upsamplingFactor; }
    bool hasChanged() const override { return changed; }
    void writeResponse(MultichannelBuffer& response, float roomSize, std::uint64_t firstFrame,
                       std::uint64_t endFrame) override;

    std::uint64_t getNumFrames() const { return frames; }
    std::uint64_t getPaddedLength() const { return paddedLength; }

private:
    std::unique_ptr<IReverbImpulseResponse> response;
    double sampleRate;
    std::uint64_t partitions = 0;
    std::uint64_t paddedLength = 0;
    std::int32_t upsamplingFactor = 1;
    bool changed = false;
    float lastRoomSize = std::numeric_limits<float>::quiet_NaN();
    std::unique_ptr<IInPlaceProcessor> ramp;
    std::uint64_t frames = 0;
    // Frame j belongs to envelope column c = trunc(j / n x 100) (in single precision) exactly
    // when columnStarts[c] <= j < columnStarts[c + 1].
    std::array<std::uint64_t, roomSizeEnvelopeColumns + 1> columnStarts{};
};

class ReverbFilterFactory : public IReverbFilterFactory {
public:
    void create(std::unique_ptr<IReverbFilter>& out, double sampleRate, std::uint64_t blockSize,
                std::unique_ptr<IReverbImpulseResponse> impulseResponse, const std::string& dataFolder,
                VirtualAcoustics::Type roomType) const override;
};

} // namespace halvox::velk
