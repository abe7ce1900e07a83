#pragma once

namespace tamb {

// A value that takes a new setting at once; the counterpart of SmoothValue where a gain
// must not ramp.
template <typename T>
class HardValue {
public:
    explicit HardValue(T start = T{}) : value(start) {}

    void set(T v) { value = v; }
    T get() const { return value; }

private:
    T value;
};

} // namespace tamb
