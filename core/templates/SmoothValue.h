#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace tamb {

// Samples of a ramp of the given length in milliseconds: rate × (ms / 1000), the quotient
// in single precision and the product truncated (5 ms at 48000 Hz gives 239, not 240).
inline std::uint64_t rampLengthFor(double sampleRate, float milliseconds)
{
    const double samples = sampleRate * static_cast<double>(milliseconds / 1000.0f);
    return samples > 0.0 ? static_cast<std::uint64_t>(samples) : 0;
}

// A value that moves linearly to its target over a ramp length fixed at construction.
// getNext hands out the value before each step, so the first sample after setTarget still
// has the old value and the target arrives exactly on sample rampLength + 1.
template <typename T>
class SmoothValue {
public:
    SmoothValue(T start, std::uint64_t rampLength) : current(start), target(start), length(rampLength) {}
    SmoothValue(T start, double sampleRate, float milliseconds)
        : SmoothValue(start, rampLengthFor(sampleRate, milliseconds))
    {
    }

    // Every call restarts a full ramp from where the value stands, also for an unchanged
    // target; a caller that sets it in every block shorter than the ramp therefore gets a
    // geometric approach rather than a straight line.
    // A target that is not finite is ignored: one NaN would otherwise stay in the value for good.
    void setTarget(T t)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(t))
                return;
        }
        target = t;
        if (current == t || length == 0) {
            current = length == 0 ? t : current;
            increment = T{};
            samplesLeft = 0;
            return;
        }
        samplesLeft = length;
        increment = (t - current) / static_cast<T>(length);
    }

    T getNext()
    {
        const T value = current;
        if (samplesLeft != 0) {
            --samplesLeft;
            // Measured back from the target so the last step lands on it exactly.
            current = target - static_cast<T>(samplesLeft) * increment;
        }
        return value;
    }

    T getCurrent() const { return current; }
    T getTarget() const { return target; }
    std::uint64_t getRampLength() const { return length; }
    bool isRamping() const { return samplesLeft != 0; }

private:
    T current;
    T target;
    std::uint64_t length;
    T increment{};
    std::uint64_t samplesLeft = 0;
};

} // namespace tamb
