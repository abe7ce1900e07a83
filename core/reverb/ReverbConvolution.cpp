/*
 * Convolves a mono signal with both channels of a room response and swaps that response piecewise
 * when the room size changes. The constructor splits the partitions into ranges and loads the
 * whole response once. After that the owner calls update before process in each block, and update
 * rewrites at most one range in the shared response buffer and hands it to both convolutions.
 */
#include "reverb/ReverbConvolution.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

// A response of 800 partitions gives sqrt(100) = 10 per block, hence 80 ranges; one of 65 gives
// sqrt(8.125), rounded up to 3. An empty response still counts as 1, so the step through the
// partitions is never 0.
std::uint64_t ReverbConvolution::renewalPartitionsFor(std::uint64_t partitions)
{
    if (partitions <= wholeRenewalPartitions)
        return std::max<std::uint64_t>(partitions, 1);
    return static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(partitions) / 8.0)));
}

// The filter member is declared first and has therefore taken over f before the other initialisers
// query it. The extra block in the buffer also covers a filter with 0 partitions, which is treated
// as having 1.
ReverbConvolution::ReverbConvolution(std::unique_ptr<IReverbFilter> f, const ConvolutionMaker& makeConvolution,
                                     std::uint64_t b, float roomSize)
    : filter(std::move(f)), blockSize(b), partitions(std::max<std::uint64_t>(filter->getNumPartitions(), 1)),
      response(2, (filter->getNumPartitions() + 1) * b)
{
    for (auto& c : convolutions)
        makeConvolution(c, partitions);
    const std::uint64_t step = renewalPartitionsFor(partitions);
    for (std::uint64_t first = 0; first < partitions; first += step)
        ranges.push_back({first, std::min(partitions, first + step), roomSize});
    // Where the reverb is built, the whole response is transformed at once: a convolution
    // with larger partitions would otherwise renew them in its first audio blocks.
    filter->writeResponse(response, roomSize, 0, partitions * blockSize);
    for (auto& range : ranges)
        range.roomSize = roomSize;
    for (std::uint64_t c = 0; c < 2; ++c)
        convolutions[c]->setImpulseResponse({response.getChannel(c), partitions * blockSize});
}

// The buffer has to be rewritten first, because the convolutions take the new partitions from it.
void ReverbConvolution::renew(Range& range, float roomSize)
{
    filter->writeResponse(response, roomSize, range.firstPartition * blockSize, range.endPartition * blockSize);
    for (std::uint64_t c = 0; c < 2; ++c)
        convolutions[c]->setImpulseResponse({response.getChannel(c), partitions * blockSize}, range.firstPartition,
                                            range.endPartition);
    range.roomSize = roomSize;
}

void ReverbConvolution::update(float roomSize)
{
    // A renewal walks from the head to the tail, one range per block, always with the newest
    // room size; a change during it is caught by the next renewal.
    if (!renewing) {
        if (roomSize == ranges.front().roomSize)
            return;
        renewing = true;
        next = 0;
    }
    renew(ranges[next], roomSize);
    // A response with a single range starts and finishes its walk within one call.
    if (++next == ranges.size())
        renewing = false;
}

bool ReverbConvolution::isSettledAt(float roomSize) const
{
    return std::all_of(ranges.begin(), ranges.end(), [&](const Range& r) { return r.roomSize == roomSize; });
}

void ReverbConvolution::process(ChannelView input, const MultichannelBuffer& out)
{
    for (std::uint64_t c = 0; c < 2; ++c)
        convolutions[c]->process(input, out.getChannelView(c));
}

// The divisor is copied, so the maker does not depend on the filter afterwards; the factory is
// held by reference and must outlive the maker.
ReverbConvolution::ConvolutionMaker reverbConvolutionMaker(const IConvolutionFactory& factory, double sampleRate,
                                                           std::uint64_t blockSize, const IReverbFilter& filter)
{
    const int divisor = filter.getUpsamplingFactor();
    return [&factory, sampleRate, blockSize, divisor](std::unique_ptr<IConvolution>& out, std::uint64_t partitions) {
        factory.create(out, sampleRate, blockSize, partitions, divisor);
    };
}

// Both convolutions come from the same maker with the same partition count, so the first one's
// gain is used for the pair.
float ReverbConvolution::getGain() const { return convolutions[0]->getGain(); }

} // namespace halvox::velk
