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

// The envelope column of frame j of n, as the gains are laid over the response.
std::size_t columnOf(std::uint64_t j, std::uint64_t n)
{
    return std::min<std::size_t>(static_cast<std::size_t>(static_cast<float>(j) / static_cast<float>(n) * 100.0f),
                                 roomSizeEnvelopeColumns - 1);
}
} // namespace

ReverbFilter::ReverbFilter(double rate, std::uint64_t blockSize, std::unique_ptr<IReverbImpulseResponse> ir,
                           const std::string& folder, VirtualAcoustics::Type roomType,
                           const IFixedRampProcessorFactory& ramps)
    : response(std::move(ir)), sampleRate(rate)
{
    // The folder is read here only: an engine keeps nothing that another thread may rewrite.
    std::unique_ptr<IIrFile> file;
    IrFileFactory{}.create(file, sampleRate, "/HVXdata51", folder);
    response->load(sampleRate, file->getFileSampleRate(), roomType, file->getPath());
    frames = response->getNumFrames();
    partitions = static_cast<std::uint64_t>(
        std::ceil(static_cast<float>(frames) / static_cast<float>(blockSize)));
    paddedLength = partitions * blockSize;
    upsamplingFactor = static_cast<std::int32_t>(static_cast<std::int64_t>(sampleRate) / file->getFileSampleRate());
    ramps.create(ramp, frames, rampLength, rampFactor, rampKind);

    // Found from an estimate and corrected against the column formula itself, so that a
    // column at a time gives the same gains as a lookup per frame.
    for (std::size_t c = 0; c <= roomSizeEnvelopeColumns; ++c) {
        if (c == 0 || frames == 0) {
            columnStarts[c] = 0;
            continue;
        }
        if (c == roomSizeEnvelopeColumns) {
            columnStarts[c] = frames;
            continue;
        }
        auto j = std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(std::ceil(
                                                     static_cast<double>(c) * static_cast<double>(frames) / 100.0)));
        while (j > 0 && columnOf(j - 1, frames) >= c)
            --j;
        while (j < frames && columnOf(j, frames) < c)
            ++j;
        columnStarts[c] = std::max(j, columnStarts[c - 1]);
    }
}

void ReverbFilter::updateResponse(MultichannelBuffer& buffer, float roomSize)
{
    if (roomSize == lastRoomSize) {
        changed = false;
        return;
    }
    lastRoomSize = roomSize;
    changed = true;
    writeResponse(buffer, roomSize, 0, buffer.getNumFrames());
}

void ReverbFilter::writeResponse(MultichannelBuffer& buffer, float roomSize, std::uint64_t first, std::uint64_t end)
{
    const std::uint64_t n = frames;
    end = std::min(end, buffer.getNumFrames());
    if (buffer.getNumChannels() < 2 || first >= end)
        return;
    // The ramp over the frames just before n divides what was written: a range that reaches
    // into them takes all of them, so none is ramped twice or not at all.
    const std::uint64_t rampFrom = n > rampLength ? n - rampLength : 0;
    if (first < n && end > rampFrom) {
        first = std::min(first, rampFrom);
        end = std::max(end, std::min(n, buffer.getNumFrames()));
    }

    // Every response is written, however short: the car rooms would be silent otherwise.
    response->fill(buffer, first, end);
    // Room sizes below the control's range of 50 to 100 count as 50.
    const float d = (std::max(roomSize, smallestRoomSize) - smallestRoomSize) / 50.0f;
    if (d < 1.0f) {
        const auto row = std::min<std::size_t>(static_cast<std::size_t>(d * 100.0f), roomSizeEnvelopeRows - 1);
        const auto& gains = roomSizeEnvelope[row];
        float* left = buffer.getChannel(0);
        float* right = buffer.getChannel(1);
        for (std::size_t c = 0; c < roomSizeEnvelopeColumns; ++c) {
            const std::uint64_t from = std::max(first, columnStarts[c]);
            const std::uint64_t to = std::min(end, columnStarts[c + 1]);
            for (std::uint64_t j = from; j < to; ++j) {
                left[j] *= gains[c];
                right[j] *= gains[c];
            }
        }
    }
    const std::uint64_t silentFrom = std::max(first, std::min(n, end));
    for (std::uint64_t c = 0; c < 2; ++c)
        std::fill(buffer.getChannel(c) + silentFrom, buffer.getChannel(c) + end, 0.0f);
    if (first <= rampFrom && end >= n)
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
