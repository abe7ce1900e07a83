/*
 * Holds the display names of the room types and the two tables that pair a type with its menu
 * position, one covering all 48 types and one a selection of 20. The names are looked up by index,
 * so their order has to follow the enum values. Unlike the dictionaries, the vector is filled
 * during start-up, so static initialisers elsewhere must not read it.
 */
#include "rooms/VirtualAcoustics.h"

namespace halvox::velk {

const std::vector<std::string> roomNames = {
    "Direct Signal", "Reflections Only", "Concert Hall 1", "Concert Hall 2", "Large Recording Hall",
    "Medium Recording Hall", "Kings Hall", "Cathedral", "Church", "Chapel", "Large Room", "Medium Room",
    "Small Room", "Office 1", "Office 2", "Small Studio", "Medium Conference Hall", "Cellar", "Empty Room",
    "Small Living Room", "Staircase", "Corridor", "Bathroom", "Restroom", "Car 1", "Car 2", "Booth", "Cinema",
    "Warehouse", "Outdoor Street", "Outdoor Alley", "Studio Room", "Live Stage", "Live Arena", "Heavy Ambience",
    "Plate Ambience", "Medium Ambience", "Small Ambience", "Vocal Hall 1", "Vocal Hall 2", "Vocal Plate",
    "Drum Room 1", "Drum Room 2", "Percussion Plate", "Percussion Ambience", "Acoustic Hall", "String Hall",
    "String Plate",
};

namespace {
// constexpr so that both dictionaries are constant-initialised: no other library's start-up
// code can see them unfilled.
constexpr std::array<RoomTypeDictionary::Pair, 48> korvoPairs()
{
    std::array<RoomTypeDictionary::Pair, 48> p{};
    // Positions are the type value plus one: type 0 gets 1 and type 47 gets 48.
    for (int i = 0; i < 48; ++i)
        p[static_cast<std::size_t>(i)] = {static_cast<VirtualAcoustics::Type>(i), i + 1};
    return p;
}

using T = VirtualAcoustics::Type;
// Positions run on without gaps while types are skipped: type 3 is absent, so type 4 takes
// position 4 and type 8 position 5.
constexpr std::array<RoomTypeDictionaryTesso::Pair, 20> tessoPairs{{
    {T(0), 1}, {T(1), 2}, {T(2), 3}, {T(4), 4}, {T(8), 5}, {T(10), 6}, {T(12), 7},
    {T(31), 8}, {T(32), 9}, {T(34), 10}, {T(35), 11}, {T(37), 12}, {T(38), 13}, {T(39), 14},
    {T(40), 15}, {T(41), 16}, {T(42), 17}, {T(43), 18}, {T(46), 19}, {T(47), 20},
}};
} // namespace

constinit const RoomTypeDictionary roomTypeDictionary{korvoPairs()};
constinit const RoomTypeDictionaryTesso roomTypeDictionaryTesso{tessoPairs};

} // namespace halvox::velk
