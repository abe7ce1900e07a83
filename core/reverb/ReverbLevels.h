#pragma once

#include "parameters/IParameterSet.h"
#include "reverb/ReverbDistanceGain.h"

#include <cmath>

namespace halvox::velk {

// Occlusion (0 to 1) takes at most 0.24 dB off every reverb.
inline float reverbOcclusionGain(float occlusion) { return std::pow(10.0f, -occlusion * 0.24f / 20.0f); }

inline float decibelsToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// The LFE gain counts as silence at -96 dB or below.
inline float lfeLevel(float db) { return db <= -96.0f ? 0.0f : decibelsToGain(db); }

// A speaker reverb's level before the convolution's own gain: occlusion, reverb gain, distance
// law and the output's gain factor.
inline float speakerReverbLevel(const IMultichannelReverbParameterView& view, float gainFactor)
{
    return reverbOcclusionGain(view.getOcclusion()) * decibelsToGain(view.getReverbGain())
        * reverbDistanceGain(view.getDistance(), view.getDistanceScale()) * gainFactor;
}

} // namespace halvox::velk
