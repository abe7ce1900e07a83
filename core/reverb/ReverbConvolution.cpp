#include "reverb/ReverbConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halvox::velk {

std::uint64_t ReverbConvolution::segmentPartitionsFor(std::uint64_t partitions)
{
    const auto balanced = static_cast<std::uint64_t>(std::ceil(std::sqrt(2.0 * static_cast<double>(partitions))));
    return std::max(minimumSegmentPartitions, balanced);
}

ReverbConvolution::ReverbConvolution(std::unique_ptr<IReverbFilter> f, const ConvolutionMaker& makeConvolution,
                                     std::uint64_t b, float roomSize)
    : filter(std::move(f)), blockSize(b), response(2, (filter->getNumPartitions() + 1) * b), scratch(1, b)
{
    // Segments of nearly equal length; every one holds at least half the segment length.
    const std::uint64_t total = std::max<std::uint64_t>(filter->getNumPartitions(), 1);
    const std::uint64_t count = (total + segmentPartitionsFor(total) - 1) / segmentPartitionsFor(total);
    std::uint64_t first = 0;
    for (std::uint64_t s = 0; s < count; ++s) {
        Segment segment;
        segment.firstPartition = first;
        segment.partitions = total / count + (s < total % count ? 1 : 0);
        for (auto& c : segment.convolutions)
            makeConvolution(c, segment.partitions);
        first += segment.partitions;
        segments.push_back(std::move(segment));
    }
    historyBlocks = segments.back().firstPartition + 1;
    history.assign(historyBlocks * blockSize, 0.0f);

    for (auto& segment : segments)
        for (std::uint64_t c = 0; c < 2; ++c)
            renew(segment, c, roomSize);
}

void ReverbConvolution::renew(Segment& segment, std::uint64_t channel, float roomSize)
{
    const std::uint64_t first = segment.firstPartition * blockSize;
    const std::uint64_t frames = segment.partitions * blockSize;
    if (channel == 0) {
        filter->writeResponse(response, roomSize, first, first + frames);
        segment.written = roomSize;
    }
    segment.convolutions[channel]->setImpulseResponse({response.getChannel(channel) + first, frames});
    segment.roomSize[channel] = segment.written;
}

void ReverbConvolution::update(float roomSize)
{
    // A renewal walks from the head to the last segment, one channel per block, always with the
    // newest room size; a change during it is caught by the next renewal.
    if (!renewing) {
        const Segment& head = segments.front();
        if (roomSize == head.roomSize[0] && roomSize == head.roomSize[1])
            return;
        renewing = true;
        next = 0;
        nextChannel = 0;
    }
    Segment& segment = segments[next];
    if (segments.size() == 1) {
        // A response of one segment is short: both channels take it in the same block.
        renew(segment, 0, roomSize);
        renew(segment, 1, roomSize);
        renewing = false;
        return;
    }
    renew(segment, nextChannel, roomSize);
    if (++nextChannel < 2)
        return;
    nextChannel = 0;
    if (++next == segments.size())
        renewing = false;
}

bool ReverbConvolution::isSettledAt(float roomSize) const
{
    return std::all_of(segments.begin(), segments.end(),
                       [&](const Segment& s) { return s.roomSize[0] == roomSize && s.roomSize[1] == roomSize; });
}

void ReverbConvolution::process(ChannelView input, const MultichannelBuffer& out)
{
    newestBlock = (newestBlock + 1) % historyBlocks;
    float* newest = history.data() + newestBlock * blockSize;
    const std::uint64_t count = input.empty() ? 0 : std::min(blockSize, input.frames);
    if (count > 0)
        std::memcpy(newest, input.data, count * sizeof(float));
    std::fill(newest + count, newest + blockSize, 0.0f);

    const ChannelView extra = scratch.getChannelView(0);
    for (std::uint64_t c = 0; c < 2; ++c) {
        const ChannelView target = out.getChannelView(c);
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const Segment& segment = segments[s];
            const std::uint64_t block = (newestBlock + historyBlocks - segment.firstPartition) % historyBlocks;
            const ChannelView delayed{history.data() + block * blockSize, blockSize};
            if (s == 0) {
                segment.convolutions[c]->process(delayed, target);
                continue;
            }
            segment.convolutions[c]->process(delayed, extra);
            const std::uint64_t frames = std::min(target.frames, blockSize);
            for (std::uint64_t i = 0; i < frames; ++i)
                target[i] += extra[i];
        }
    }
}

ReverbConvolution::ConvolutionMaker reverbConvolutionMaker(const IConvolutionFactory& factory, double sampleRate,
                                                           std::uint64_t blockSize, const IReverbFilter& filter)
{
    const int divisor = filter.getUpsamplingFactor();
    return [&factory, sampleRate, blockSize, divisor](std::unique_ptr<IConvolution>& out, std::uint64_t partitions) {
        factory.create(out, sampleRate, blockSize, partitions, divisor);
    };
}

float ReverbConvolution::getGain() const { return segments.front().convolutions[0]->getGain(); }

} // namespace halvox::velk
