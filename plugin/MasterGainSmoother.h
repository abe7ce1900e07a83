#pragma once

#include <cmath>

namespace halvox {

// One-pole smoothing of the linear master gain, one per input channel: y = a y + b g.
struct MasterGainSmoother {
    float a = 0.99f;
    float b = 1.0f - 0.99f;
    float y = 1.0f;

    explicit MasterGainSmoother(float initialGain) : y(initialGain) {}

    // A target that is not finite holds the gain where it is instead of latching in y.
    float next(float target)
    {
        if (std::isfinite(target))
            y = a * y + b * target;
        return y;
    }
};

} // namespace halvox
