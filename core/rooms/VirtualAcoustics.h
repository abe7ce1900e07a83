/*
 * Defines the numbering of the room types that the name list, the menu dictionaries and the reverb
 * response lookup share. A type's value serves directly as an index, so moving an enumerator
 * changes which name, menu position and response it gets.
 */
#pragma once

#include "templates/Dictionary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvox::velk {

struct VirtualAcoustics {
    // 0 "Direct Signal" has neither reflections nor reverb; 1 "Reflections Only" has no reverb.
    enum Type : std::int32_t {
        DirectSignal = 0,
        ReflectionsOnly = 1,
        // From here on the values count up by one without a break to 47.
        ConcertHall1 = 2,
        ConcertHall2,
        LargeRecordingHall,
        MediumRecordingHall,
        KingsHall,
        Cathedral,
        Church,
        Chapel,
        LargeRoom,
        MediumRoom,
        SmallRoom,
        Office1,
        Office2,
        SmallStudio,
        MediumConferenceHall,
        Cellar,
        EmptyRoom,
        SmallLivingRoom,
        Staircase,
        Corridor,
        Bathroom,
        Restroom,
        Car1,
        Car2,
        Booth,
        Cinema,
        Warehouse,
        OutdoorStreet,
        OutdoorAlley,
        StudioRoom,
        LiveStage,
        LiveArena,
        HeavyAmbience,
        PlateAmbience,
        MediumAmbience,
        SmallAmbience,
        VocalHall1,
        VocalHall2,
        VocalPlate,
        DrumRoom1,
        DrumRoom2,
        PercussionPlate,
        PercussionAmbience,
        AcousticHall,
        StringHall,
        // Agrees with the running count, since StringHall is 46; an enumerator inserted above
        // would make two names share 47 without a compile error.
        StringPlate = 47,
    };
    // One more than the highest type, and the length that roomNames and the full dictionary must
    // keep.
    static constexpr int count = 48;
};

// Entry t is the display name of room type t.
extern const std::vector<std::string> roomNames;

using RoomTypeDictionary = tamb::Dictionary<VirtualAcoustics::Type, int, 48>;
using RoomTypeDictionaryTesso = tamb::Dictionary<VirtualAcoustics::Type, int, 20>;

// Room type <-> 1-based menu position.
extern const RoomTypeDictionary roomTypeDictionary;
extern const RoomTypeDictionaryTesso roomTypeDictionaryTesso;

} // namespace halvox::velk
