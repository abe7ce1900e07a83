/*
 * Lets the loudspeaker panner create its real, LFE and virtual speakers through an interface,
 * without naming the concrete classes. Each call hands ownership to the caller. Real speakers have
 * to be created before the virtual ones, which take pointers to them.
 */
#pragma once

#include "formats/SpeakerLayouts.h"
#include "speakers/ISpeaker.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

class ISpeakerFactory {
public:
    virtual ~ISpeakerFactory() = default;
    // A regular speaker: constant power for its direct share, b^0.75 for its indirect one.
    virtual std::unique_ptr<ISpeaker> createSpeaker(const SphericalPosition& position, std::uint64_t channel,
                                                    double sampleRate) const = 0;
    // The LFE channel: its gain is its share.
    virtual std::unique_ptr<ISpeaker> createLfeSpeaker(std::uint64_t channel, double sampleRate) const = 0;
    // The listed pointers must not be null, as the weights are computed from their positions. The
    // result keeps them without owning them, so the speakers must live as long as shares are added
    // to it.
    virtual std::unique_ptr<IVirtualSpeaker> createVirtualSpeaker(const LayoutVirtualSpeaker& record,
                                                                  const std::vector<ISpeaker*>& speakers) const = 0;
};

class SpeakerFactory : public ISpeakerFactory {
public:
    std::unique_ptr<ISpeaker> createSpeaker(const SphericalPosition& position, std::uint64_t channel,
                                            double sampleRate) const override;
    std::unique_ptr<ISpeaker> createLfeSpeaker(std::uint64_t channel, double sampleRate) const override;
    std::unique_ptr<IVirtualSpeaker> createVirtualSpeaker(const LayoutVirtualSpeaker& record,
                                                          const std::vector<ISpeaker*>& speakers) const override;
};

} // namespace halvox::velk
