#pragma once

#include <cmath>

namespace halvox {

// The logarithmic frequency axis that the graph and its two layers share.
struct FrequencyAxis {
    int minimumFrequency = 500;
    int maximumFrequency = 20000;
    float logMinimum = std::log10(500.0f);
    float logRange = std::log10(20000.0f) - std::log10(500.0f);

    bool contains(double frequency) const
    {
        return frequency >= minimumFrequency && frequency <= maximumFrequency;
    }

    // 0 at the minimum frequency, width at the maximum.
    float toX(double frequency, float width) const
    {
        return (static_cast<float>(std::log10(frequency)) - logMinimum) / logRange * width;
    }
};

} // namespace halvox
