#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"

namespace halvox::velk {

// Coefficients of the difference equation with a0 = 1 (the shelves of the cookbook keep
// a0 and are normalised when they are designed; the quotient per sample would be the same
// float every time).
struct BiquadCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
};

// One second-order section with a gain in front of it. Parameter changes take effect at
// the first sample of the next process call.
class IGenericBiquadFilter : public IChannelProcessor {
public:
    // In place: the same as process(channel, channel).
    void process(ChannelView channel) override = 0;
    // A frequency the filter already has, or a NaN, changes nothing.
    virtual void setFrequency(float hz) = 0;
    virtual void setQ(float q) = 0;
    virtual void setGain(float gainDb) = 0;
    // Linear factor on each input sample; hard variants take it at once, smooth ones ramp.
    virtual void setInputGain(float gain) = 0;
    // Filters min(input frames, output frames) samples; input and output may be one view.
    virtual void process(ChannelView input, ChannelView output) = 0;
    // Clears the filter state.
    virtual void reset() = 0;
    // For an owner that runs several filters side by side from rest (BiquadLanes): the
    // coefficients and the input gain of the next process call, when the gain holds still
    // over all of it. False when the gain is still ramping or the filter cannot tell; such a
    // filter is run through process alone.
    virtual bool getSteadyResponse(BiquadCoefficients& coefficients, float& inputGain)
    {
        (void)coefficients;
        (void)inputGain;
        return false;
    }
};

} // namespace halvox::velk
