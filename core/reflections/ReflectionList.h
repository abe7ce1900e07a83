#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvox::velk {

// One early reflection. The azimuth counts positive to the left (the HRIR set's sense).
struct Reflection {
    std::int32_t azimuth = 0;   // degrees in (-180, 180]
    std::int32_t elevation = 0; // degrees, -75 to 75 after every update
    std::int32_t delay = 0;     // samples at the running rate
    std::uint64_t accumulator = 0; // filter branch, 0 or 1
    float gain = 0.0f;
    bool active = false;
};

// A list of reflections whose capacity is fixed when it is filled, so that updates on the
// audio thread rewrite entries in place and never reallocate.
class ReflectionList {
public:
    ReflectionList() = default;
    explicit ReflectionList(std::size_t capacity) { reset(capacity); }

    // Drops every entry and makes room for exactly `capacity` of them.
    void reset(std::size_t capacity);
    // Throws std::out_of_range "capacity overflow" when the list is full.
    void append(const Reflection& reflection);

    std::size_t size() const { return entries.size(); }
    std::size_t capacity() const { return limit; }
    bool empty() const { return entries.empty(); }

    Reflection& operator[](std::size_t i) { return entries[i]; }
    const Reflection& operator[](std::size_t i) const { return entries[i]; }
    Reflection* begin() { return entries.data(); }
    Reflection* end() { return entries.data() + entries.size(); }
    const Reflection* begin() const { return entries.data(); }
    const Reflection* end() const { return entries.data() + entries.size(); }

private:
    std::vector<Reflection> entries;
    std::size_t limit = 0;
};

} // namespace halvox::velk
