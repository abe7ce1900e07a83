#pragma once

#include <array>
#include <cstring>

namespace halvox::velk {

// Row-major 4x4 listener rotation applied to the row vector (x, y, z, 1) from the left,
// so the translation stands in the last row. Identity by default.
struct RotationMatrix {
    std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static RotationMatrix identity() { return {}; }

    bool isIdentityBitwise() const
    {
        const RotationMatrix id;
        return std::memcmp(m.data(), id.m.data(), sizeof(m)) == 0;
    }

    float* data() { return &m[0][0]; }
    const float* data() const { return &m[0][0]; }
};

} // namespace halvox::velk
