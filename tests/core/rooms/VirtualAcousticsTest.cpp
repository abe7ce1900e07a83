/*
 * Checks the room names and the dictionaries that translate between room types and menu positions.
 * The full dictionary maps type t to position t + 1, while the Tesso one offers 20 chosen types in
 * the order of the array below. Lookups run both ways, and a missing key and a missing value end
 * in the same exception message. The last test fixes how the underlying dictionary treats
 * duplicates.
 */
#include "rooms/VirtualAcoustics.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

using namespace halvox::velk;
using halvox::test::messageOf;
using Type = VirtualAcoustics::Type;

namespace {
// The Tesso menu: position i + 1 holds this type.
const int tessoTypes[20] = {0, 1, 2, 4, 8, 10, 12, 31, 32, 34, 35, 37, 38, 39, 40, 41, 42, 43, 46, 47};
} // namespace

TEST(RoomNames, FortyEightNamesInTypeOrder)
{
    ASSERT_EQ(roomNames.size(), 48u);
    EXPECT_EQ(roomNames[VirtualAcoustics::DirectSignal], "Direct Signal");
    EXPECT_EQ(roomNames[VirtualAcoustics::ReflectionsOnly], "Reflections Only");
    EXPECT_EQ(roomNames[VirtualAcoustics::SmallLivingRoom], "Small Living Room");
    EXPECT_EQ(roomNames[19], "Small Living Room");
    EXPECT_EQ(roomNames[VirtualAcoustics::MediumConferenceHall], "Medium Conference Hall");
    EXPECT_EQ(roomNames[VirtualAcoustics::StudioRoom], "Studio Room");
    EXPECT_EQ(roomNames[VirtualAcoustics::PercussionAmbience], "Percussion Ambience");
    EXPECT_EQ(roomNames[VirtualAcoustics::StringHall], "String Hall");
    EXPECT_EQ(roomNames[VirtualAcoustics::StringPlate], "String Plate");
    // A set drops duplicates, so 48 remaining elements prove that no two rooms share a name.
    EXPECT_EQ(std::set<std::string>(roomNames.begin(), roomNames.end()).size(), 48u);
    // The names are indexed by enumerator, so inserting a type in the middle would shift the names
    // after it; these values stop that at compile time.
    static_assert(VirtualAcoustics::StringPlate == 47 && VirtualAcoustics::StringHall == 46
                  && VirtualAcoustics::Cinema == 27 && VirtualAcoustics::Car1 == 24);
    static_assert(sizeof(Type) == 4);
}

TEST(RoomTypeDictionary, RoundTripOverEveryEntry)
{
    for (int t = 0; t < 48; ++t) {
        const auto type = static_cast<Type>(t);
        EXPECT_EQ(roomTypeDictionary.valueOf(type), t + 1);
        EXPECT_EQ(roomTypeDictionary.keyOf(t + 1), type);
    }
    EXPECT_EQ(roomTypeDictionary.keyOf(1), VirtualAcoustics::DirectSignal);
    EXPECT_EQ(roomTypeDictionary.keyOf(48), VirtualAcoustics::StringPlate);

    // Positions count from 1 and the array from 0: position 8 reads tessoTypes[7], type 31. The
    // entries themselves must also stand in menu order, which lookups alone would not show.
    for (int pos = 1; pos <= 20; ++pos) {
        const auto type = static_cast<Type>(tessoTypes[pos - 1]);
        EXPECT_EQ(roomTypeDictionaryTesso.keyOf(pos), type) << pos;
        EXPECT_EQ(roomTypeDictionaryTesso.valueOf(type), pos) << pos;
        EXPECT_EQ(roomTypeDictionaryTesso.entries()[pos - 1].value, pos);
    }
    EXPECT_EQ(roomTypeDictionaryTesso.keyOf(8), VirtualAcoustics::StudioRoom);
}

TEST(RoomTypeDictionary, MissingKeysAndValuesThrow)
{
    // 0 and 49 lie just outside the valid positions 1 to 48.
    for (const int value : {0, 49, -1, 1000})
        EXPECT_EQ(messageOf([&] { roomTypeDictionary.keyOf(value); }), "key doesn't exist") << value;
    for (const int key : {-1, 48, 100})
        EXPECT_EQ(messageOf([&] { roomTypeDictionary.valueOf(static_cast<Type>(key)); }), "key doesn't exist") << key;

    for (const int value : {0, 21})
        EXPECT_EQ(messageOf([&] { roomTypeDictionaryTesso.keyOf(value); }), "key doesn't exist") << value;
    // Every type the reduced edition leaves out is missing, and only those.
    const std::set<int> offered(std::begin(tessoTypes), std::end(tessoTypes));
    // Counting the types left out guards against a loop that skips everything: 48 - 20 = 28 have
    // to be tried.
    int missing = 0;
    for (int t = 0; t < 48; ++t) {
        if (offered.count(t))
            continue;
        ++missing;
        EXPECT_EQ(messageOf([&] { roomTypeDictionaryTesso.valueOf(static_cast<Type>(t)); }), "key doesn't exist") << t;
    }
    EXPECT_EQ(missing, 28);
    EXPECT_EQ(messageOf([&] { roomTypeDictionaryTesso.valueOf(VirtualAcoustics::ConcertHall2); }), "key doesn't exist");
}

TEST(Dictionary, FirstMatchWins)
{
    using D = tamb::Dictionary<int, int, 3>;
    // Key 1 and value 10 both occur twice. The search takes the earliest pair, so 10 leads to key
    // 1 and key 1 to 10, and the pair {1, 30} is reached only by its value.
    const D d{{{{1, 10}, {2, 10}, {1, 30}}}};
    EXPECT_EQ(d.keyOf(10), 1);
    EXPECT_EQ(d.valueOf(1), 10);
    EXPECT_EQ(d.keyOf(30), 1);
    // The interface must give the same answers as the concrete dictionary, including the exception
    // for an absent value.
    const tamb::IDictionary<int, int>& i = d;
    EXPECT_EQ(i.valueOf(2), 10);
    EXPECT_THROW(i.keyOf(20), std::out_of_range);
}
