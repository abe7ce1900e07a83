/*
 * Assembles a loudspeaker panner from the inside out: two filters, the heights processor that owns
 * them, the panner that owns that, and finally the speakers of the requested layout. The format
 * must not be null.
 */
#include "speakers/SpeakerSetProcessorFactory.h"

#include "speakers/SpeakerSetProcessor.h"
#include "speakers/SpeakerSetProcessorBuilder.h"
#include "speakers/VirtualHeightsProcessor.h"

namespace halvox::velk {

namespace {
// Only initial settings: the heights processor replaces the shelf's frequency and Q in its
// constructor, and the peak's on the first update that finds a non-zero height.
constexpr float startFrequency = 1000.0f;
constexpr float startQ = 0.77f;
constexpr float startGainDb = 0.0f;
} // namespace

void SpeakerSetProcessorFactory::create(std::unique_ptr<ISpatializer>& out, std::uint64_t blockSize,
                                        double sampleRate, const IOutputFormat* format) const
{
    const auto rate = static_cast<float>(sampleRate);
    auto shelf = std::make_unique<VirtualHeightsProcessor::ShelfFilter>(rate, startFrequency, startQ, startGainDb);
    auto peak = std::make_unique<VirtualHeightsProcessor::PeakFilter>(rate, startFrequency, startQ, startGainDb);
    auto heights = std::make_unique<VirtualHeightsProcessor>(std::move(peak), std::move(shelf));
    auto processor = std::make_unique<SpeakerSetProcessor>(blockSize, sampleRate, std::move(heights),
                                                           std::make_unique<SpeakerFactory>());
    SpeakerSetProcessorBuilder::create(out, format->getFormat(), std::move(processor));
}

} // namespace halvox::velk
