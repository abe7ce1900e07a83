#pragma once

#include <array>
#include <cstddef>

namespace halvox::velk {

inline constexpr std::size_t roomSizeEnvelopeRows = 100;
inline constexpr std::size_t roomSizeEnvelopeColumns = 100;

using RoomSizeEnvelopeTable = std::array<std::array<float, roomSizeEnvelopeColumns>, roomSizeEnvelopeRows>;

// Gains that shorten a room response for a smaller room: row r serves the room sizes from
// 50 + r/2 up to 50 + (r + 1)/2, column c the hundredth c of the response. Every row starts
// at 1 and falls monotonically; for every column the gain grows with the row, so larger rooms
// fall later. The table runs through its measured anchor rows and columns exactly and is
// linear in between.
extern const RoomSizeEnvelopeTable roomSizeEnvelope;

} // namespace halvox::velk
