#pragma once

#include "filters/GenericBiquadFilter.h"
#include "speakers/ISpeaker.h"
#include "templates/HardValue.h"
#include "templates/SmoothValue.h"

#include <memory>
#include <vector>

namespace halvox::velk {

// Colours the loudspeaker feed when the source moves toward a pole that only a virtual
// speaker covers: a presence peak toward the top, a cut toward the bottom, and a low shelf
// that leans the other way. Owns the virtual speakers it watches.
class IVirtualHeightsProcessor {
public:
    virtual ~IVirtualHeightsProcessor() = default;
    // Takes ownership; returns the speaker for the panner's triangles.
    virtual IVirtualSpeaker* addVirtualSpeaker(std::unique_ptr<IVirtualSpeaker> speaker) = 0;
    // The ramped gain in front of the filters; it scales the whole feed.
    virtual void setInputGain(float gain) = 0;
    // Reads the virtual speakers' heights into the filter settings.
    virtual void update() = 0;
    // Filters min(input, output) frames from input into output.
    virtual void process(ChannelView input, ChannelView output) = 0;
};

class VirtualHeightsProcessor : public IVirtualHeightsProcessor {
public:
    using PeakFilter = GenericBiquadFilter<tamb::SmoothValue<float>, PeakBiquad>;
    using ShelfFilter = GenericBiquadFilter<tamb::HardValue<float>, LowShelfBiquad>;

    VirtualHeightsProcessor(std::unique_ptr<PeakFilter> peak, std::unique_ptr<ShelfFilter> shelf);

    IVirtualSpeaker* addVirtualSpeaker(std::unique_ptr<IVirtualSpeaker> speaker) override;
    void setInputGain(float gain) override;
    void update() override;
    void process(ChannelView input, ChannelView output) override;

private:
    std::unique_ptr<PeakFilter> peak;
    std::unique_ptr<ShelfFilter> shelf;
    std::vector<std::unique_ptr<IVirtualSpeaker>> virtualSpeakers;
};

} // namespace halvox::velk
