/*
 * Checks the tables behind the fixed reflection patterns. The presets are created by type number
 * and compared with rules shared by types 1 to 47, with groups of types that should have the same
 * data, and with single values. The numbers are table constants, so they are compared exactly and
 * without a tolerance. Delays are stored for 44100 Hz and scaled by their users, which is why one
 * rule looks at the result for 192 kHz.
 */
#include "reflections/ReflectionPreset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace halvox::velk;

namespace {
// The cast from int lets a test ask for numbers outside the known range, such as -1 and 48.
ReflectionPreset presetOf(int type)
{
    ReflectionPreset p;
    ReflectionPresetFactory().create(p, static_cast<VirtualAcoustics::Type>(type));
    return p;
}

// An empty preset has no entries and an overall gain of 0, but its geometry holds usable wall
// distances rather than zeros.
void expectEmpty(const ReflectionPreset& p)
{
    EXPECT_EQ(p.length, 0u);
    EXPECT_EQ(p.count, 0u);
    EXPECT_EQ(p.gain, 0.0f);
    EXPECT_TRUE(p.azimuths.empty() && p.elevations.empty() && p.delays.empty() && p.gains.empty() &&
                p.accumulators.empty());
    const ReflectionPreset::Geometry defaults{2.2f, 1.9f, 3.0f, 1.5f, 2.5f, 2.7f};
    EXPECT_EQ(p.geometry, defaults);
}

// Leaves out only the overall gain; the gains of the single entries are still compared.
bool sameExceptGain(const ReflectionPreset& a, const ReflectionPreset& b)
{
    return a.length == b.length && a.count == b.count && a.azimuths == b.azimuths && a.elevations == b.elevations &&
           a.delays == b.delays && a.gains == b.gains && a.accumulators == b.accumulators && a.geometry == b.geometry;
}
} // namespace

TEST(ReflectionPreset, TypesWithoutPatternGiveTheEmptyPreset)
{
    expectEmpty(ReflectionPreset());
    expectEmpty(presetOf(0));
    expectEmpty(presetOf(48));
    expectEmpty(presetOf(-1));
}

TEST(ReflectionPreset, EveryTypeIsConsistentWithTheSharedRules)
{
    const std::vector<std::int16_t> sharedAz{-5, 5, 10, -175, -70, 75};
    const std::vector<std::int16_t> sharedEl{60, -30, 0, 0, 0, 5};
    for (int t = 1; t <= 47; ++t) {
        SCOPED_TRACE(t);
        const ReflectionPreset p = presetOf(t);
        // These checks stop the test on failure, because the code below indexes the vectors by
        // `count` and reads their first six entries.
        ASSERT_TRUE(p.count == 6 || p.count == 8 || p.count == 10);
        ASSERT_EQ(p.azimuths.size(), p.count);
        ASSERT_EQ(p.elevations.size(), p.count);
        ASSERT_EQ(p.delays.size(), p.count);
        ASSERT_EQ(p.gains.size(), p.count);
        ASSERT_EQ(p.accumulators.size(), p.count);
        // Type 1 has directions of its own; from type 2 on, the first six entries agree.
        if (t >= 2) {
            EXPECT_EQ(std::vector<std::int16_t>(p.azimuths.begin(), p.azimuths.begin() + 6), sharedAz);
            EXPECT_EQ(std::vector<std::int16_t>(p.elevations.begin(), p.elevations.begin() + 6), sharedEl);
        }
        for (std::size_t i = 0; i < p.count; ++i) {
            // The first six entries go to accumulator 0. Later ones share a single accumulator, 0
            // or 1, chosen per type.
            EXPECT_TRUE(i < 6 ? p.accumulators[i] == 0 : p.accumulators[i] == p.accumulators[6]);
            EXPECT_LE(p.accumulators[i], 1u);
            EXPECT_GT(p.delays[i], 0);
            // Every scaled delay fits 16 bits below 32768 up to 192 kHz.
            EXPECT_LE(p.delays[i], 7200);
            // At the allowed maximum, 7200 x 4.354 is about 31347, still below 32768.
            EXPECT_LT(std::trunc(p.delays[i] * (192000.0f / 44100.0f)), 32768.0f);
            // Zero is a valid gain: the outdoor rooms use it for their ceiling.
            EXPECT_GE(p.gains[i], 0.0f);
            EXPECT_LT(p.gains[i], 0.25f);
        }
    }
}

TEST(ReflectionPreset, WindowLengthsFollowTheRoomFamilies)
{
    const std::vector<int> short1024{24, 25};
    const std::vector<int> medium2048{1, 11, 12, 13, 15, 16, 17, 19, 22, 23, 26};
    const std::vector<int> long4096{14, 18, 20, 21, 31, 34, 35, 36, 37, 41, 42, 43, 44};
    auto in = [](const std::vector<int>& v, int t) { return std::find(v.begin(), v.end(), t) != v.end(); };
    for (int t = 1; t <= 47; ++t) {
        // Types found in none of the three lists are expected to have the longest window.
        const std::uint64_t expected = in(short1024, t) ? 1024 : in(medium2048, t) ? 2048 : in(long4096, t) ? 4096 : 8192;
        EXPECT_EQ(presetOf(t).length, expected) << "type " << t;
    }
}

TEST(ReflectionPreset, ReflectionsOnlyHasItsOwnTenDirections)
{
    const ReflectionPreset p = presetOf(1);
    EXPECT_EQ(p.count, 10u);
    EXPECT_EQ(p.gain, 1.0f);
    EXPECT_EQ(p.azimuths, (std::vector<std::int16_t>{-5, 5, -65, 60, -170, 175, -90, 95, -170, 175}));
    EXPECT_EQ(p.elevations, (std::vector<std::int16_t>{-25, -20, 0, 0, 0, 5, -15, -10, 0, 10}));
    EXPECT_EQ(p.delays, (std::vector<std::int16_t>{120, 128, 440, 460, 654, 650, 1150, 1140, 1540, 1640}));
    // Although this pattern has more than six entries, it uses accumulator 0 throughout.
    EXPECT_EQ(p.accumulators, std::vector<std::uint64_t>(10, 0));
    EXPECT_EQ(p.gains[5], 0.00063f);
}

TEST(ReflectionPreset, SiblingRoomsShareTheirPatterns)
{
    const ReflectionPreset vocalHall = presetOf(38);
    // Types 38 to 40 agree in the overall gain too, whereas 45 to 47 take the same pattern at
    // other levels.
    EXPECT_TRUE(sameExceptGain(presetOf(39), vocalHall) && presetOf(39).gain == vocalHall.gain);
    EXPECT_TRUE(sameExceptGain(presetOf(40), vocalHall) && presetOf(40).gain == vocalHall.gain);
    EXPECT_EQ(vocalHall.gain, 4.8f);
    for (int t : {45, 46}) {
        EXPECT_TRUE(sameExceptGain(presetOf(t), vocalHall));
        EXPECT_EQ(presetOf(t).gain, 3.3207889f);
    }
    EXPECT_TRUE(sameExceptGain(presetOf(47), vocalHall));
    EXPECT_EQ(presetOf(47).gain, 5.9f);

    const ReflectionPreset car1 = presetOf(24), car2 = presetOf(25);
    EXPECT_EQ(car1.delays, car2.delays);
    EXPECT_NE(car1.gains, car2.gains);
}

TEST(ReflectionPreset, OutdoorRoomsHaveNoCeiling)
{
    for (int t : {29, 30}) {
        const ReflectionPreset p = presetOf(t);
        EXPECT_EQ(p.gains[0], 0.0f);
        // Silence comes from the gain; the wall distance of 0 also keeps an image source from
        // appearing there.
        EXPECT_EQ(p.geometry[0], 0.0f);
    }
}

TEST(ReflectionPreset, SpotValues)
{
    const ReflectionPreset booth = presetOf(26);
    EXPECT_EQ(booth.gain, 6.0859976f);
    EXPECT_EQ(booth.azimuths[9], 155);
    EXPECT_EQ(booth.elevations[9], -5);
    // By the shared rule, entries 6 to 8 then use accumulator 1 as well.
    EXPECT_EQ(booth.accumulators[9], 1u);
    EXPECT_EQ(booth.geometry, (ReflectionPreset::Geometry{1.3f, 1.8f, 2.5f, 2.1f, 3.7f, 3.34f}));

    const ReflectionPreset corridor = presetOf(21);
    EXPECT_EQ(corridor.delays.back(), 3000);
    EXPECT_EQ(corridor.gains[7], 0.113f);

    const ReflectionPreset studio = presetOf(31);
    EXPECT_EQ(studio.gain, 7.284384f);
    EXPECT_EQ(studio.accumulators[6], 0u);
    EXPECT_EQ(studio.azimuths[9], 155);

    const ReflectionPreset percussion = presetOf(44);
    EXPECT_EQ(percussion.count, 8u);
    EXPECT_EQ(percussion.gain, 6.9687f);
    // With eight entries, index 7 is the last one.
    EXPECT_EQ(percussion.delays[7], 485);
}
