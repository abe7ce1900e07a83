/*
 * Runs a low shelf over each channel through a cross-fader that blends it in or out. The
 * cross-faders share the address of shelfWanted, so process updates that flag before it runs them.
 */
#include "input/BassBoostProcessor.h"

#include <stdexcept>

namespace halvox::velk {

BassBoostProcessor::BassBoostProcessor(std::uint64_t blockSize, double sampleRate, std::uint64_t channels,
                                       const bool* on, bool isBinaural, const IGenericBiquadFilterFactory& filters,
                                       const IGenericBiquadCrossfaderFactory& crossfaderFactory)
    : channelCount(channels), bassBoostOn(on), binaural(isBinaural)
{
    if (!bassBoostOn)
        throw std::invalid_argument("bass boost needs its switch");
    // -4.67 dB is about 0.58 times the amplitude well below the shelf frequency, 3.7 dB about 1.53
    // times.
    const float gainDb = binaural ? binauralGainDb : otherGainDb;
    const std::uint64_t fade = fadeMs;
    crossfaders.reserve(channelCount);
    for (std::uint64_t c = 0; c < channelCount; ++c) {
        std::unique_ptr<IGenericBiquadFilter> shelf;
        filters.createLowShelf(shelf, sampleRate, shelfFrequency, shelfQ, gainDb);
        std::unique_ptr<IChannelProcessor> crossfader;
        crossfaderFactory.create(crossfader, std::move(shelf), blockSize, &shelfWanted, &fade, sampleRate);
        crossfaders.push_back(std::move(crossfader));
    }
}

void BassBoostProcessor::process(MultichannelBuffer& buffer)
{
    // On binaural output the flag is the inverse of the switch: off means the cut is wanted, on
    // means it fades out.
    shelfWanted = binaural ? !*bassBoostOn : *bassBoostOn;
    for (std::uint64_t c = 0; c < channelCount; ++c)
        crossfaders[c]->process(c < buffer.getNumChannels() ? buffer.getChannelView(c) : ChannelView{});
}

} // namespace halvox::velk
