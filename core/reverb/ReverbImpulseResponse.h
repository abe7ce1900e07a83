#pragma once

#include "data/FileReader.h"
#include "reverb/IReverbImpulseResponse.h"

#include <vector>

namespace halvox::velk {

// Room responses are not read yet: this response holds nothing and refuses to load, so an
// engine that asks for a reverb fails to build with a clear message.
class ReverbImpulseResponse : public IReverbImpulseResponse {
public:
    explicit ReverbImpulseResponse(const IFileReader& reader) : reader(reader) {}

    void load(double sampleRate, std::int32_t fileSampleRate, VirtualAcoustics::Type roomType,
              const std::string& path) override;
    std::uint64_t getNumFrames() const override { return samples.size() / 2; }
    void fill(MultichannelBuffer& buffer) const override;

private:
    const IFileReader& reader;
    std::vector<float> samples;
    float gain = 0.0f;
};

} // namespace halvox::velk
