#pragma once

#include "engine/Processors.h"
#include "filters/GenericBiquadCrossfader.h"
#include "filters/GenericBiquadFilterFactory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// A 400 Hz low shelf per channel, faded in and out over 10 ms. On binaural output the shelf
// is a cut that the user's switch removes; elsewhere a boost that the switch adds.
class BassBoostProcessor : public IInPlaceProcessor {
public:
    static constexpr float shelfFrequency = 400.0f;
    static constexpr float shelfQ = 0.707f;
    static constexpr float binauralGainDb = -4.67f;
    static constexpr float otherGainDb = 3.7f;
    static constexpr std::uint64_t fadeMs = 10;

    BassBoostProcessor(std::uint64_t blockSize, double sampleRate, std::uint64_t channelCount,
                       const bool* bassBoostOn, bool binaural, const IGenericBiquadFilterFactory& filters,
                       const IGenericBiquadCrossfaderFactory& crossfaders);

    void process(MultichannelBuffer& buffer) override;

private:
    std::uint64_t channelCount;
    const bool* bassBoostOn;
    bool binaural;
    std::vector<std::unique_ptr<IChannelProcessor>> crossfaders;
    bool shelfWanted = false;
};

} // namespace halvox::velk
