/*
 * Binds the factory interface to the concrete speaker classes, choosing the gain laws of a real
 * speaker by its role and passing ownership to the caller.
 */
#include "speakers/SpeakerFactory.h"

#include "speakers/Speaker.h"
#include "speakers/VirtualSpeaker.h"

namespace halvox::velk {

std::unique_ptr<ISpeaker> SpeakerFactory::createSpeaker(const SphericalPosition& position, std::uint64_t channel,
                                                        double sampleRate) const
{
    return std::make_unique<RegularSpeaker>(position, channel, sampleRate);
}

std::unique_ptr<ISpeaker> SpeakerFactory::createLfeSpeaker(std::uint64_t channel, double sampleRate) const
{
    // The position stays at its default, since the layout builder keeps LFE channels out of the
    // panning triangles.
    return std::make_unique<LfeSpeaker>(SphericalPosition{}, channel, sampleRate);
}

std::unique_ptr<IVirtualSpeaker> SpeakerFactory::createVirtualSpeaker(const LayoutVirtualSpeaker& record,
                                                                      const std::vector<ISpeaker*>& speakers) const
{
    return std::make_unique<VirtualSpeaker>(record, speakers);
}

} // namespace halvox::velk
