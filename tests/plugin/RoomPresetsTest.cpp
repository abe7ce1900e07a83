/*
 * Checks the room programs of both editions against tables written out by hand. The presets are
 * built from a harness and first compared field by field; then they are selected, and the results
 * are read both from the host parameters and from the parameter set behind them. Selecting a
 * program first returns the parameters to their defaults and then applies the preset, while
 * applying a preset directly skips that reset. The remaining tests cover bad indices and the
 * waiting time after a load.
 */
#include "support/ParameterHarness.h"

#include "plugin/RoomPresets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using halvox::RoomPreset;
using halvox::test::ParameterHarness;

// The wall fields default to 0 so that rows without walls can leave them out. The tests read them
// for edition 0 only, so those zeros are never compared.
struct Expected {
    const char* name;
    int roomType;
    float reflectionLowPass, reverbLowPass;
    float top = 0, bottom = 0, front = 0, back = 0, left = 0, right = 0;
};

// The position in the table is the program number, so the order matters as much as the values.
// From program 1 on, the room type is the position plus one, while Default at position 0 uses room
// 5. The names are compared exactly, including the space at the end of "Large Room ".
const std::vector<Expected> korvo = {
    {"Default", 5, 20000, 20000, 5.5f, 1.8f, 8.5f, 8, 11, 10.5f},
    {"Concert Hall 1", 2, 5500, 6000, 20.8f, 1.8f, 14, 25.1f, 12.9f, 10.5f},
    {"Concert Hall 2", 3, 12000, 20000, 21.5f, 1.8f, 16.6f, 28.3f, 14.1f, 13.3f},
    {"Large Recording Hall", 4, 12000, 20000, 22.2f, 1.8f, 12.1f, 19.3f, 15.7f, 15.9f},
    {"Medium Recording Hall", 5, 7000, 20000, 12, 1.8f, 5.4f, 9.3f, 7.7f, 7.9f},
    {"Kings Hall", 6, 7000, 20000, 20.3f, 1.8f, 10.4f, 7.3f, 13.7f, 13.9f},
    {"Cathedral", 7, 6000, 20000, 30, 1.8f, 24.2f, 30, 27.5f, 29},
    {"Church", 8, 5500, 20000, 25.5f, 1.8f, 17.9f, 22.1f, 13.9f, 11.5f},
    {"Chapel", 9, 5500, 20000, 23, 1.8f, 12.4f, 16.3f, 14.7f, 14.1f},
    {"Large Room ", 10, 4200, 20000, 10, 1.8f, 4.4f, 5.5f, 7.9f, 6.9f},
    {"Medium Room", 11, 3500, 20000, 4, 1.8f, 2.1f, 2.8f, 3.8f, 4.1f},
    {"Small Room", 12, 6000, 20000, 3.6f, 1.8f, 1.5f, 2.2f, 2.7f, 2.6f},
    {"Office 1", 13, 4500, 20000, 4.5f, 1.8f, 1.9f, 2.8f, 3.2f, 3.9f},
    {"Office 2", 14, 4500, 20000, 5.3f, 1.8f, 2.4f, 3.3f, 6.7f, 6.9f},
    {"Small Studio", 15, 4500, 20000, 4.7f, 1.8f, 2, 2.1f, 2.7f, 3.4f},
    {"Medium Conference Hall", 16, 3500, 20000, 7, 1.8f, 3.4f, 3.3f, 6.7f, 6.9f},
    {"Cellar", 17, 3500, 20000, 3.2f, 1.8f, 2.8f, 2.1f, 2.5f, 3},
    {"Empty Room", 18, 3500, 20000, 5.8f, 1.8f, 3.2f, 4.3f, 5, 3.7f},
    {"Small Livingroom", 19, 3500, 20000, 2.9f, 1.8f, 3.1f, 2.6f, 2.3f, 2.7f},
    {"Staircase", 20, 3500, 20000, 8, 1.8f, 3.5f, 3.3f, 4.7f, 4.9f},
    {"Corridor", 21, 3500, 20000, 8.8f, 1.8f, 2, 4.5f, 2.7f, 2.6f},
    {"Bathroom", 22, 3500, 20000, 2.8f, 1.8f, 2, 1.6f, 2.1f, 2.3f},
    {"Restroom", 23, 3500, 20000, 4.2f, 1.8f, 1.5f, 2.3f, 2.7f, 3.2f},
    {"Car 1", 24, 3500, 20000, 1.6f, 1.3f, 0.7f, 1.9f, 0.6f, 1.7f},
    {"Car 2", 25, 3500, 20000, 1.3f, 1.2f, 0.7f, 1.6f, 0.5f, 1},
    {"Booth", 26, 3500, 20000, 2.5f, 1.8f, 2.1f, 1.3f, 3.7f, 3.3f},
    {"Cinema", 27, 3500, 20000, 14, 1.3f, 7, 9, 8, 9},
    {"Warehouse", 28, 3500, 20000, 20, 1.8f, 10, 15, 12, 8},
    {"Outdoor Street", 29, 3500, 20000, 0, 1.8f, 0, 0, 24.9f, 22.5f},
    {"Outdoor Alley", 30, 3500, 20000, 0, 1.8f, 0, 3.1f, 14.2f, 16.5f},
    {"Studio Room", 31, 3500, 20000, 8, 1.8f, 3.4f, 3.3f, 6.7f, 6.9f},
    {"Live Stage", 32, 3500, 20000, 16.5f, 1.8f, 5.4f, 14.3f, 11.7f, 11.9f},
    {"Live Arena", 33, 3500, 20000, 25, 1.8f, 17, 15.7f, 20.2f, 21.5f},
    {"Heavy Ambience", 34, 3500, 20000, 8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f},
    {"Plate Ambience", 35, 3500, 20000, 8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f},
    {"Medium Ambience", 36, 3500, 20000, 8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f},
    {"Small Ambience", 37, 3500, 20000, 8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f},
    {"Vocal Hall 1", 38, 3500, 20000, 25, 1.8f, 15, 12.7f, 20.2f, 21.5f},
    {"Vocal Hall 2", 39, 3500, 20000, 25, 1.8f, 15, 12.7f, 20.2f, 21.5f},
    {"Vocal Plate", 40, 3500, 20000, 25, 1.8f, 15, 12.7f, 20.2f, 21.5f},
    {"Drum Room 1", 41, 3500, 20000, 8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f},
    {"Drum Room 2", 42, 3500, 20000, 6, 1.8f, 3.1f, 3.3f, 2.7f, 2.9f},
    {"Percussion Plate", 43, 3500, 20000, 8, 1.8f, 3.4f, 4.3f, 6.7f, 6.9f},
    {"Percussion Ambience", 44, 3500, 20000, 8, 1.8f, 4.3f, 4.3f, 6.7f, 6.9f},
    {"Acoustic Hall", 45, 3500, 20000, 25, 1.8f, 15, 12.7f, 20.2f, 21.5f},
    {"String Hall", 46, 3500, 20000, 25, 1.8f, 15, 12.7f, 20.2f, 21.5f},
    {"String Plate", 47, 3500, 20000, 25, 1.8f, 15, 12.7f, 20.2f, 21.5f},
};

// Room types use the same numbering as in the table above, but with gaps, so position and type
// drift apart: the last row is program 18 with room type 47.
const std::vector<Expected> tesso = {
    {"Default", 4, 20000, 20000},         {"Concert Hall", 2, 5500, 6000},     {"Recording Hall", 4, 7000, 20000},
    {"Church", 8, 5500, 20000},           {"Large Room ", 10, 4200, 20000},    {"Small Room", 12, 6000, 20000},
    {"Studio Room", 31, 3500, 20000},     {"Live Stage", 32, 3500, 20000},     {"Heavy Ambience", 34, 3500, 20000},
    {"Plate Ambience", 35, 3500, 20000},  {"Small Ambience", 37, 3500, 20000}, {"Vocal Hall 1", 38, 3500, 20000},
    {"Vocal Hall 2", 39, 3500, 20000},    {"Vocal Plate", 40, 3500, 20000},    {"Drum Room 1", 41, 3500, 20000},
    {"Drum Room 2", 42, 3500, 20000},     {"Percussion Plate", 43, 3500, 20000}, {"String Hall", 46, 3500, 20000},
    {"String Plate", 47, 3500, 20000},
};

// Reads the host side, turning the stored 0..1 value back into the parameter's own unit. The tests
// read h.parameters for the other side.
float real(ParameterHarness& h, const juce::String& id)
{
    auto& p = h.parameter(id);
    return p.convertFrom0to1(p.getValue());
}

// Reads the room type through a reload parameter set, which is created anew on each call and
// released on return, so the answer reflects the moment of the call.
int roomTypeOf(ParameterHarness& h)
{
    std::unique_ptr<halvox::velk::IParameterSet::IReloadParameterSet> r;
    h.parameters->createReloadParameterSet(r);
    return int(r->getRoomType());
}

TEST(RoomPresets, TablesHoldEveryPresetOfTheEdition)
{
    for (int edition : {0, 1}) {
        ParameterHarness h(edition);
        std::vector<RoomPreset> presets;
        halvox::buildRoomPresets(presets, edition, h.valueTreeState);
        const auto& expected = edition == 0 ? korvo : tesso;
        // Has to stop the test on a mismatch, because the loop below indexes the expected table
        // with positions from the built one.
        ASSERT_EQ(presets.size(), expected.size());
        for (std::size_t i = 0; i < presets.size(); ++i) {
            const auto& p = presets[i];
            const auto& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(p.getName(), e.name);
            EXPECT_EQ(p.getEdition(), edition);
            EXPECT_EQ(p.getRoomType(), e.roomType);
            // Exact comparison is right here, as the preset holds the numbers as given and nothing
            // has been converted to 0..1 and back yet.
            EXPECT_EQ(p.getFilters().reflectionLowPass, e.reflectionLowPass);
            EXPECT_EQ(p.getFilters().reverbLowPass, e.reverbLowPass);
            // The high passes are 20 for every preset of both editions, so the tables have no
            // column for them.
            EXPECT_EQ(p.getFilters().reflectionHighPass, 20.0f);
            EXPECT_EQ(p.getFilters().reverbHighPass, 20.0f);
            if (edition == 0) {
                EXPECT_EQ(p.getWalls().top, e.top);
                EXPECT_EQ(p.getWalls().bottom, e.bottom);
                EXPECT_EQ(p.getWalls().front, e.front);
                EXPECT_EQ(p.getWalls().back, e.back);
                EXPECT_EQ(p.getWalls().left, e.left);
                EXPECT_EQ(p.getWalls().right, e.right);
            }
        }
    }
    ParameterHarness h(0);
    std::vector<RoomPreset> presets;
    halvox::buildRoomPresets(presets, 0, h.valueTreeState);
    EXPECT_EQ(presets[9].getName(), "Large Room ");
    EXPECT_EQ(presets[18].getName(), "Small Livingroom");
}

TEST(RoomPresets, EveryPresetReachesTheParameterSet)
{
    for (int edition : {0, 1}) {
        // One harness serves all presets of an edition, so each program starts from what the one
        // before it left. Outdoor Street with its zero walls, for example, follows Warehouse with
        // a top wall of 20.
        ParameterHarness h(edition);
        std::vector<RoomPreset> presets;
        halvox::buildRoomPresets(presets, edition, h.valueTreeState);
        for (std::size_t i = 0; i < presets.size(); ++i) {
            const auto& e = (edition == 0 ? korvo : tesso)[i];
            SCOPED_TRACE(e.name);
            ASSERT_TRUE(halvox::selectProgram(presets, int(i), h.keys, h));
            EXPECT_EQ(roomTypeOf(h), e.roomType);
            // The values have been scaled to 0..1 and back, so a small tolerance is needed. It is
            // wider for the low passes because they run into the thousands.
            EXPECT_NEAR(h.parameters->getReflectionLowPass(), e.reflectionLowPass, 0.01f);
            EXPECT_NEAR(h.parameters->getReverbLowPass(), e.reverbLowPass, 0.01f);
            EXPECT_NEAR(h.parameters->getReflectionHighPass(), 20.0f, 1e-3f);
            EXPECT_NEAR(h.parameters->getReverbHighPass(), 20.0f, 1e-3f);
            if (edition == 0) {
                EXPECT_NEAR(h.parameters->getTopWall(), e.top, 1e-5f);
                EXPECT_NEAR(h.parameters->getBottomWall(), e.bottom, 1e-5f);
                EXPECT_NEAR(h.parameters->getFrontWall(), e.front, 1e-5f);
                EXPECT_NEAR(h.parameters->getBackWall(), e.back, 1e-5f);
                EXPECT_NEAR(h.parameters->getLeftWall(), e.left, 1e-5f);
                EXPECT_NEAR(h.parameters->getRightWall(), e.right, 1e-5f);
            }
        }
    }
}

TEST(RoomPresets, ProgramOneIsDefaultsPlusThePreset)
{
    ParameterHarness h(0);
    std::vector<RoomPreset> presets;
    halvox::buildRoomPresets(presets, 0, h.valueTreeState);
    // Move everything away from its default first.
    for (const auto& key : h.keys)
        key.parameter->setValueNotifyingHost(0.9f);
    ASSERT_TRUE(halvox::selectProgram(presets, 1, h.keys, h));

    // Only the values in which this preset differs from the defaults. The bottom wall (1.8) and
    // the right wall (10.5) are the same in both and so fall under the default branch below.
    const std::map<juce::String, float> changed = {{"TopWall", 20.8f}, {"FrontWall", 14},       {"BackWall", 25.1f},
                                                   {"LeftWall", 12.9f}, {"ReflectionLowPass", 5500},
                                                   {"ReverbLowPass", 6000}, {"VirtualAcoustics", 2}};
    for (const auto& [parameter, key] : h.keys) {
        const float value = parameter->convertFrom0to1(parameter->getValue());
        const float expected = changed.count(key) ? changed.at(key)
                                                  : parameter->convertFrom0to1(parameter->getDefaultValue());
        EXPECT_NEAR(value, expected, 1e-3f) << key;
    }
    // Room 2 is stored as 0.024, and room 5 at the end of the test as 0.054: in this edition the
    // choice number sits in the hundredths, with a further 0.004 added.
    EXPECT_FLOAT_EQ(h.parameter(h.ids.getVirtualAcousticsId()).getValue(), 0.024f);
    EXPECT_EQ(roomTypeOf(h), 2);
    EXPECT_NEAR(h.parameters->getDistance(), 3.0f, 1e-5f);
    EXPECT_NEAR(h.parameters->getAzimuth(), 0.0f, 1e-5f);

    ASSERT_TRUE(halvox::selectProgram(presets, 28, h.keys, h)); // Outdoor Street
    // Zero is a real wall value here and must be written like any other. If it were taken to mean
    // "not set", the default of 5.5 would remain.
    EXPECT_EQ(real(h, h.ids.getTopWallId()), 0.0f);
    EXPECT_EQ(real(h, h.ids.getFrontWallId()), 0.0f);
    EXPECT_EQ(real(h, h.ids.getBackWallId()), 0.0f);

    // The Default program must equal the parameter defaults throughout, so no list of exceptions
    // is needed.
    ASSERT_TRUE(halvox::selectProgram(presets, 0, h.keys, h));
    for (const auto& [parameter, key] : h.keys)
        EXPECT_FLOAT_EQ(parameter->getValue(), parameter->getDefaultValue()) << key;
    EXPECT_FLOAT_EQ(h.parameter(h.ids.getVirtualAcousticsId()).getValue(), 0.054f);
}

TEST(RoomPresets, ProgramsPutTheSourceBackWhereTheDefaultsSay)
{
    // Polar at azimuth 90, then cartesian again: the host's X, Y and Z still hold their
    // defaults, so JUCE would pass none of the program's resets on.
    ParameterHarness h(0);
    std::vector<RoomPreset> presets;
    halvox::buildRoomPresets(presets, 0, h.valueTreeState);
    // JUCE passes every parameter's first set on; these have had theirs.
    for (const auto& key : h.keys)
        halvox::setParameterReachingDispatch(*key.parameter, key.parameter->getDefaultValue(), h);
    h.setReal(h.ids.getCoordinateSystemId(), 1);
    h.setReal(h.ids.getAzimuthId(), 90);
    h.setReal(h.ids.getCoordinateSystemId(), 0);
    // Confirms the starting point: the parameter set still has the source at 90 although the mode
    // is cartesian again. Without it the check for 0 after the program would prove nothing.
    ASSERT_NEAR(h.parameters->getAzimuth(), 90.0f, 1e-4f);
    // The program has to reach the parameter set even for values the host side already holds, or
    // the source would stay at 90.
    ASSERT_TRUE(halvox::selectProgram(presets, 3, h.keys, h));
    EXPECT_NEAR(h.parameters->getAzimuth(), 0.0f, 1e-4f);
    EXPECT_NEAR(h.parameters->getElevation(), 0.0f, 1e-4f);
    EXPECT_NEAR(h.parameters->getDistance(), 3.0f, 1e-5f);
}

TEST(RoomPresets, TessoPresetsTouchNoWalls)
{
    ParameterHarness h(1);
    std::vector<RoomPreset> presets;
    halvox::buildRoomPresets(presets, 1, h.valueTreeState);
    ASSERT_EQ(presets.size(), 19u);
    const int before = h.totalChanges;
    // Applied directly and not through selectProgram, so the reset to defaults does not add to the
    // count.
    presets[2].apply(h); // Recording Hall
    EXPECT_EQ(h.totalChanges - before, 3); // two low passes and the room
    // The host value and the room type are different numbers in this edition: choice 3 stands for
    // room type 4.
    EXPECT_FLOAT_EQ(real(h, h.ids.getVirtualAcousticsId()), 3.0f);
    EXPECT_EQ(roomTypeOf(h), 4);
    // Still at its default, since this edition's presets have no walls to set.
    EXPECT_EQ(h.parameters->getTopWall(), 5.5f);
}

TEST(RoomPresets, OutOfRangeIndicesChangeNothing)
{
    ParameterHarness h(0);
    std::vector<RoomPreset> presets;
    halvox::buildRoomPresets(presets, 0, h.valueTreeState);
    // Away from its default of 0, so a call that reset the parameters before checking the index
    // would show up in the gain.
    h.setReal(h.ids.getMasterGainId(), -12);
    // Covers one below the first index, one past the last (46), a far larger one and the smallest
    // int.
    for (int index : {-1, 47, 1000, std::numeric_limits<int>::min()})
        EXPECT_FALSE(halvox::selectProgram(presets, index, h.keys, h));
    EXPECT_EQ(h.parameters->getMasterGain(), -12.0f);
    std::vector<RoomPreset> none;
    // With an empty list even index 0 is out of range.
    EXPECT_FALSE(halvox::selectProgram(none, 0, h.keys, h));
}

TEST(RoomPresets, ProgramChangesWaitFiveHundredMillisecondsAfterALoad)
{
    using halvox::isProgramChangeAllowed;
    // The arguments are the current time, the time of the load and the wait. 1499 - 1000 = 499 is
    // too early, and exactly 500 is enough.
    EXPECT_FALSE(isProgramChangeAllowed(1499, 1000, 500));
    EXPECT_TRUE(isProgramChangeAllowed(1500, 1000, 500));
    EXPECT_TRUE(isProgramChangeAllowed(100000, 1000, 500));
    EXPECT_FALSE(isProgramChangeAllowed(1000, 1000, 500));
    // Across the wrap of the 32-bit counter.
    const std::uint32_t nearWrap = 0xffffff00u;
    // The start lies 256 below the wrap, so 499 ms later the counter reads 243, which is less than
    // the start. Only the unsigned difference still gives 499; comparing the two times directly
    // would put the load in the future.
    EXPECT_FALSE(isProgramChangeAllowed(nearWrap + 499u, nearWrap, 500));
    EXPECT_TRUE(isProgramChangeAllowed(nearWrap + 500u, nearWrap, 500));
    // A fresh processor (no load yet, time 0) allows changes from 500 ms on.
    EXPECT_FALSE(isProgramChangeAllowed(499, 0, 500));
    EXPECT_TRUE(isProgramChangeAllowed(500, 0, 500));
}

} // namespace
