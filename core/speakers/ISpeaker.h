#pragma once

#include "buffers/MultichannelBuffer.h"
#include "buffers/SphericalPosition.h"

namespace halvox::velk {

// A vertex of a panning triangle: a real speaker or a virtual one at a pole.
class ISurroundSpeaker {
public:
    virtual ~ISurroundSpeaker() = default;
    virtual SphericalPosition getPosition() const = 0;
    // The share the panner gives this vertex.
    virtual void addDirect(float value) = 0;
    // The share that reaches a real speaker from a virtual one.
    virtual void addIndirect(float value) = 0;
    virtual void resetShares() = 0;
};

// A loudspeaker on one output channel; its gain follows its shares through its laws.
class ISpeaker : public ISurroundSpeaker {
public:
    virtual void setDirect(float value) = 0;
    // Adds the input, times the ramped gain, to the speaker's channel if the output has it.
    virtual void process(ChannelView input, MultichannelBuffer& output) = 0;
};

// A speaker at a pole that no real speaker occupies; what it gets is spread over a ring of
// real speakers.
class IVirtualSpeaker : public ISurroundSpeaker {
public:
    // Positive toward the top pole, negative toward the bottom, 0 when it got nothing.
    virtual float getHeight() const = 0;
};

} // namespace halvox::velk
