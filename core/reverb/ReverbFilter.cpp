#include "reverb/ReverbFilter.h"

#include "data/IrFile.h"
#include "reverb/RoomSizeEnvelope.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr std::uint64_t rampLength = 15;
constexpr float rampFactor = 4.0f;
constexpr int rampKind = 1; // divides the k-th of the last samples by k x factor
constexpr float smallestRoomSize = 50.0f;
} // namespace

ReverbFilter::ReverbFilter(double rate, std::uint64_t blockSize, std::unique_ptr<IReverbImpulseResponse> ir,
                           const std::string& folder, VirtualAcoustics::Type roomType,
                           const IFixedRampProcessorFactory& ramps)
    : response(std::move(ir)), sampleRate(rate), dataFolder(folder)
{
    std::unique_ptr<IIrFile> file;
    IrFileFactory{}.create(file, sampleRate, "/HVXdata51", dataFolder);
    response->load(sampleRate, file->getFileSampleRate(), roomType, file->getPath());
    frames = response->getNumFrames();
    partitions = static_cast<std::uint64_t>(
        std::ceil(static_cast<float>(frames) / static_cast<float>(blockSize)));
    paddedLength = partitions * blockSize;
    upsamplingFactor = static_cast<std::int32_t>(static_cast<std::int64_t>(sampleRate) / file->getFileSampleRate());
    ramps.create(ramp, frames, rampLength, rampFactor, rampKind);
}

void ReverbFilter::updateResponse(MultichannelBuffer& buffer, float roomSize)
{
    if (roomSize == lastRoomSize) {
        changed = false;
        return;
    }
    lastRoomSize = roomSize;
    changed = true;
    const std::uint64_t n = frames;

    // Every response is written, however short: the car rooms would be silent otherwise.
    // Room sizes below the control's range of 50 to 100 count as 50.
    response->fill(buffer);
    const float d = (std::max(roomSize, smallestRoomSize) - smallestRoomSize) / 50.0f;
    if (d < 1.0f) {
        const auto row = std::min<std::size_t>(static_cast<std::size_t>(d * 100.0f), roomSizeEnvelopeRows - 1);
        const auto& gains = roomSizeEnvelope[row];
        float* left = buffer.getChannel(0);
        float* right = buffer.getChannel(1);
        const float count = static_cast<float>(n);
        for (std::uint64_t j = 0; j < n; ++j) {
            const auto column = std::min<std::size_t>(
                static_cast<std::size_t>(static_cast<float>(j) / count * 100.0f), roomSizeEnvelopeColumns - 1);
            left[j] *= gains[column];
            right[j] *= gains[column];
        }
    }
    for (std::uint64_t c = 0; c < 2; ++c)
        std::fill(buffer.getChannel(c) + std::min(n, buffer.getNumFrames()),
                  buffer.getChannel(c) + buffer.getNumFrames(), 0.0f);
    ramp->process(buffer);
}

void ReverbFilterFactory::create(std::unique_ptr<IReverbFilter>& out, double sampleRate, std::uint64_t blockSize,
                                 std::unique_ptr<IReverbImpulseResponse> impulseResponse,
                                 const std::string& dataFolder, VirtualAcoustics::Type roomType) const
{
    FixedRampProcessorFactory ramps;
    out = std::make_unique<ReverbFilter>(sampleRate, blockSize, std::move(impulseResponse), dataFolder, roomType,
                                         ramps);
}

} // namespace halvox::velk
