#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"

namespace halvox::velk {

// One second-order section with a gain in front of it. Parameter changes take effect at
// the first sample of the next process call.
class IGenericBiquadFilter : public IChannelProcessor {
public:
    // In place: the same as process(channel, channel).
    void process(ChannelView channel) override = 0;
    virtual void setFrequency(float hz) = 0;
    virtual void setQ(float q) = 0;
    virtual void setGain(float gainDb) = 0;
    // Linear factor on each input sample; hard variants take it at once, smooth ones ramp.
    virtual void setInputGain(float gain) = 0;
    // Filters min(input frames, output frames) samples; input and output may be one view.
    virtual void process(ChannelView input, ChannelView output) = 0;
    // Clears the filter state.
    virtual void reset() = 0;
};

} // namespace halvox::velk
