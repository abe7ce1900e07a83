#pragma once

#include "engine/Processors.h"
#include "formats/SpeakerLayouts.h"
#include "speakers/ISpeaker.h"
#include "speakers/SpeakerFactory.h"
#include "speakers/VirtualHeightsProcessor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// Places a mono signal on a loudspeaker layout by amplitude panning over speaker triangles.
class ISpeakerSetProcessor : public ISpatializer {
public:
    // A regular speaker on this output channel; the processor owns it.
    virtual ISpeaker* addSpeaker(const SphericalPosition& position, std::uint64_t channel) = 0;
    // A pole spread over the listed speakers; the virtual-heights processor owns it.
    virtual IVirtualSpeaker* addVirtualSpeaker(const LayoutVirtualSpeaker& record,
                                               const std::vector<ISpeaker*>& speakers) = 0;
    // A channel that carries the LFE gain.
    virtual void addLfeSpeaker(std::uint64_t channel) = 0;
    // Appends a panning triangle; one with a null vertex is ignored.
    virtual void addTriangle(ISurroundSpeaker* a, ISurroundSpeaker* b, ISurroundSpeaker* c) = 0;
};

// Three vertices and the inverse of the matrix whose rows are their directions, so that
// g = p * inverse gives the vertex gains of a direction p.
struct SpeakerTriangle {
    SpeakerTriangle(ISurroundSpeaker* a, ISurroundSpeaker* b, ISurroundSpeaker* c);

    // Rows and columns in (front, right, up) order; throws boost::qvm::zero_determinant_error
    // for vertices that span no volume.
    std::array<std::array<double, 3>, 3> inverse;
    std::array<ISurroundSpeaker*, 3> speakers;
};

class SpeakerSetProcessor : public ISpeakerSetProcessor {
public:
    SpeakerSetProcessor(std::uint64_t blockSize, double sampleRate, std::unique_ptr<IVirtualHeightsProcessor> heights,
                        std::unique_ptr<ISpeakerFactory> factory);

    void setPosition(const SpatializerDirection& direction, float gain, float lfeGain) override;
    void process(ChannelView input, MultichannelBuffer& output) override;

    ISpeaker* addSpeaker(const SphericalPosition& position, std::uint64_t channel) override;
    IVirtualSpeaker* addVirtualSpeaker(const LayoutVirtualSpeaker& record,
                                       const std::vector<ISpeaker*>& speakers) override;
    void addLfeSpeaker(std::uint64_t channel) override;
    void addTriangle(ISurroundSpeaker* a, ISurroundSpeaker* b, ISurroundSpeaker* c) override;

private:
    void pan(const SpatializerDirection& direction);

    std::vector<std::unique_ptr<ISpeaker>> speakers;
    std::vector<std::unique_ptr<ISpeaker>> lfeSpeakers;
    double sampleRate;
    SpatializerDirection lastDirection;
    float lastGain = 0.0f;
    MultichannelBuffer scratch;
    std::unique_ptr<IVirtualHeightsProcessor> heights;
    std::vector<SpeakerTriangle> triangles;
    std::unique_ptr<ISpeakerFactory> factory;
};

} // namespace halvox::velk
