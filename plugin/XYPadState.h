#pragma once

#include <cstdint>

namespace halvox {

// The XY pad's zoom step (low 32 bits) and view (high 32 bits) as one 64-bit value, so
// the editor and the state load exchange it in one access. The processor only keeps it.
struct XYPadState {
    std::uint64_t bits = (std::uint64_t(0) << 32) | 2u;

    static XYPadState of(std::uint32_t view, std::uint32_t zoom) { return {(std::uint64_t(view) << 32) | zoom}; }
    std::uint32_t zoom() const { return std::uint32_t(bits & 0xffffffffu); }
    std::uint32_t view() const { return std::uint32_t(bits >> 32); }

    friend bool operator==(const XYPadState&, const XYPadState&) = default;
};

} // namespace halvox
