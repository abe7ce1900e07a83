#pragma once

#include "data/FileReader.h"
#include "reverb/IReverbImpulseResponse.h"

#include <cstdint>
#include <vector>

namespace halvox::velk {

// Where a room type's response lies in the reverb data file and how loud it plays.
struct ReverbResponseEntry {
    int entry = 0;                // 1-based, in a file of reverbResponseEntries entries; 0: none
    float gain = 0.0f;
    std::int32_t length48k = 0;   // frames at 48 kHz
    bool scaledByRate = false;    // the one-frame placeholder of types 0 and 1 keeps its length
};

inline constexpr int reverbResponseEntries = 60;

// Types 2 to 47 have responses of their own; 0 and 1 share a one-frame placeholder; any
// other value has none (entry 0, gain 0, no frames).
ReverbResponseEntry reverbResponseEntryFor(VirtualAcoustics::Type roomType);

// Frames of the type's response in a file of the given rate.
std::uint64_t reverbResponseFramesAt(VirtualAcoustics::Type roomType, std::int32_t fileSampleRate);

// The stereo room response of one room type, read through the engine's file reader and
// brought to the running rate by zero stuffing.
class ReverbImpulseResponse : public IReverbImpulseResponse {
public:
    explicit ReverbImpulseResponse(const IFileReader& reader) : reader(reader) {}

    // Throws what the reader throws (WavNotReadableException for a missing or short file).
    void load(double sampleRate, std::int32_t fileSampleRate, VirtualAcoustics::Type roomType,
              const std::string& path) override;
    std::uint64_t getNumFrames() const override { return samples.size() / 2; }
    // Leaves a buffer with fewer than 2 channels or getNumFrames frames untouched.
    void fill(MultichannelBuffer& buffer) const override;
    void fill(MultichannelBuffer& buffer, std::uint64_t firstFrame, std::uint64_t endFrame) const override;

private:
    const IFileReader& reader;
    std::vector<float> samples; // interleaved left, right
    float gain = 0.0f;
};

} // namespace halvox::velk
