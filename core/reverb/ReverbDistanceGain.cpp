/*
 * Maps a scaled distance to a reverb gain that leaves 1 without a jump at 15.
 */
#include "reverb/ReverbDistanceGain.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

float reverbDistanceGain(float distance, float scale)
{
    const float v = distance * scale;
    if (v <= 15.0f)
        return 1.0f;
    const float w = std::min(v, 40.0f);
    // At 30 this gives (0.25 - 1.5 + 1.75) x 0.5 = 0.25.
    float g = (1.0f / std::pow(w / 15.0f, 2.0f) - w / 20.0f + 1.75f) * 0.5f;
    if (w > 30.0f)
        g *= 1.0f - (w - 30.0f) / 10.0f;
    // Just below 40 the curve itself turns negative.
    return std::max(0.0f, g);
}

} // namespace halvox::velk
