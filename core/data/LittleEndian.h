#pragma once

#include <cstdint>

namespace halvox::velk::file {

// The four bytes at p read as an unsigned little-endian word, whatever the host's byte order.
inline std::uint32_t littleEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace halvox::velk::file
