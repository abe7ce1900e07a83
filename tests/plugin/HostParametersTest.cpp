/*
 * Pins down what a host sees of the plug-in's parameters: order, IDs, names, ranges, defaults and
 * the conversion between values and text. One table holds the expectations for edition 0, and the
 * rows with a tessoId, with one of them adjusted, serve for edition 1. Both go through the same
 * matching function on a fresh harness. The remaining tests cover the room parameter, whose
 * mapping to the host's 0 to 1 range is irregular, and the change notifications.
 */
#include "support/ParameterHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

using halvox::test::ParameterHarness;

constexpr int continuous = 0x7fffffff; // JUCE's step count for a continuous range

// An interval of 0 goes with a continuous range and an interval of 1 with a discrete one. The two
// lists test opposite directions: texts goes from a real value to the displayed text, parses from
// typed text to a real value.
struct Expected {
    const char* key;
    const char* name;
    const char* label;
    float start, end, interval, defaultValue;
    int steps;
    bool discrete;
    int tessoId; // -1: not in Tesso
    std::vector<std::pair<float, const char*>> texts;
    std::vector<std::pair<const char*, float>> parses; // text -> real value
};

// The order of the rows matters: for edition 0 the row index is the parameter ID, so a row
// inserted in the middle shifts every later ID.
const std::vector<Expected>& table()
{
    // Texts are compared letter for letter, so a spelling such as "CocnertHall2" is part of the
    // expectation. Percent and hertz values are cut off (99.7 gives "99 %"), while decibels,
    // metres and degrees are rounded (-6.26 gives "-6.3 dB"). Switch texts must match exactly,
    // capitals included: "Polar" gives 1, but "polar" and "1" give 0.
    static const std::vector<Expected> rows = {
        {"CoordinateSystem", "Coordinate System", "", 0, 1, 1, 0, 2, true, 0,
         {{0, "Cartesian"}, {1, "Polar"}}, {{"Polar", 1}, {"polar", 0}, {"Cartesian", 0}, {"1", 0}}},
        {"Azimuth", "Azimuth", "", -180, 180, 0, 0, continuous, false, 1,
         {{12.34f, "12.3 deg"}, {-180, "-180.0 deg"}}, {{"45", 45}}},
        {"Elevation", "Elevation", "", -90, 90, 0, 0, continuous, false, 2, {{0, "0.0 deg"}}, {{"-30.5", -30.5f}}},
        {"Distance", "Distance", "", 0.1f, 30, 0, 3, continuous, false, 3, {{3, "3.0 m"}}, {{"12", 12}}},
        {"X", "X", "", -30, 30, 0, 0, continuous, false, 4, {{-2.5f, "-2.50 m"}}, {}},
        {"Y", "Y", "", -30, 30, 0, 0, continuous, false, 5, {{1.234f, "1.23 m"}}, {}},
        {"Z", "Z", "", -30, 30, 0, 3, continuous, false, 6, {{3, "3.00 m"}}, {}},
        {"DirectGain", "Direct Gain", "", -96, 24, 0, 0, continuous, false, 7, {{-96, "-96.0 dB"}}, {}},
        {"AzimuthScale", "Azimuth Scale", "", 0.1f, 4, 0, 1, continuous, false, -1, {{1, "1.0"}}, {}},
        {"DistanceScale", "Distance Scale", "", 0.01f, 10, 0, 1, continuous, false, -1, {{1, "1.00"}}, {}},
        {"Occlusion", "Occlusion", "", 0, 1, 0, 0, continuous, false, -1, {{0.5f, "0.50"}}, {}},
        {"VirtualAcoustics", "Virtual Acoustics", "", 0, 99, 1, 5, 100, true, 8,
         {{3, "CocnertHall2"}, {5, "MediumRecordingHall"}, {47, "StringPlate"}, {0, "DirectSignal"}, {10, "largeRoom"}},
         {{"3", 3}}},
        {"RoomSize", "Room Size", "", 50, 100, 0, 100, continuous, false, 9, {{99.7f, "99 %"}}, {}},
        {"ReverbON", "Reverb", "", 0, 1, 1, 1, 2, true, 10, {{1, "ON"}, {0, "OFF"}},
         {{"ON", 1}, {"On", 0}, {"on", 0}, {"1", 0}}},
        {"ReverbGain", "Reverb Gain", "", -96, 24, 0, 0, continuous, false, 11, {{24, "24.0 dB"}}, {}},
        {"ReverbLowPass", "Reverb Low Pass", "", 20, 20000, 0, 20000, continuous, false, 12,
         {{19999.9f, "19999 Hz"}, {20, "20 Hz"}}, {}},
        {"ReverbHighPass", "Reverb High Pass", "", 20, 20000, 0, 20, continuous, false, -1, {{440.9f, "440 Hz"}}, {}},
        {"ReflectionON", "Reflection", "", 0, 1, 1, 1, 2, true, 13, {{1, "ON"}}, {{"ON", 1}, {"OFF", 0}}},
        {"ReflectionGain", "Reflection Gain", "", -96, 24, 0, 0, continuous, false, 14, {{-6.26f, "-6.3 dB"}}, {}},
        {"ReflectionLowPass", "Reflection Low Pass", "", 20, 20000, 0, 20000, continuous, false, 15,
         {{20000, "20000 Hz"}}, {}},
        {"ReflectionHighPass", "Reflection High Pass", "", 20, 20000, 0, 20, continuous, false, -1, {{20, "20 Hz"}}, {}},
        {"RealTimeAuralization", "Real-time Auralization", "", 0, 1, 1, 0, 2, true, -1, {{0, "0"}, {1, "1"}},
         {{"1", 1}, {"0", 0}}},
        {"TopWall", "Top Wall", "", 0, 30, 0, 5.5f, continuous, false, -1, {{5.5f, "5.5 m"}}, {}},
        {"BottomWall", "Bottom Wall", "", 0, 30, 0, 1.8f, continuous, false, -1, {{1.8f, "1.8 m"}}, {}},
        {"FrontWall", "Front Wall", "", 0, 30, 0, 8.5f, continuous, false, -1, {{8.5f, "8.5 m"}}, {}},
        {"BackWall", "Back Wall", "", 0, 30, 0, 8, continuous, false, -1, {{8, "8.0 m"}}, {}},
        {"LeftWall", "Left Wall", "", 0, 30, 0, 11, continuous, false, -1, {{11, "11.0 m"}}, {}},
        {"RightWall", "Right Wall", "", 0, 30, 0, 10.5f, continuous, false, -1, {{10.5f, "10.5 m"}}, {}},
        {"Bypass", "Bypass", "", 0, 1, 1, 0, 2, true, 16, {{0, "OFF"}, {1, "ON"}}, {{"ON", 1}}},
        {"BassBoost", "Bass Boost", "", 0, 1, 1, 0, 2, true, 17, {{1, "ON"}}, {{"ON", 1}}},
        {"PerformanceMode", "Performance Mode", "", 0, 1, 1, 0, 2, true, 18, {{0, "OFF"}}, {{"ON", 1}}},
        {"StereoWidth", "Stereo Width", "", 0, 180, 0, 60, continuous, false, 19, {{60, "60.0 deg"}}, {}},
        {"MasterGain", "Master Gain", "dB", -96, 24, 0, 0, continuous, false, 20, {{0, "0.0 dB"}}, {}},
        {"LfeGain", "LFE Gain", "dB", -96, 24, 0, -96, continuous, false, -1, {{-96, "-96.0 dB"}}, {}},
        {"Clarity", "Clarity", "", 0, 100, 0, 0, continuous, false, 21, {{0, "0.000"}, {33.3333f, "33.333"}}, {}},
    };
    return rows;
}

// The text a host shows for a real value.
juce::String textOf(juce::RangedAudioParameter& p, float real) { return p.getText(p.convertTo0to1(real), 0); }

// The ID is passed in separately because the same row has a different one in each edition.
void expectParameterMatches(juce::RangedAudioParameter& p, const Expected& row, const juce::String& id)
{
    SCOPED_TRACE(row.key);
    EXPECT_EQ(p.paramID, id);
    EXPECT_EQ(p.getName(100), row.name);
    EXPECT_EQ(p.getLabel(), row.label);
    const auto& range = p.getNormalisableRange();
    EXPECT_FLOAT_EQ(range.start, row.start);
    EXPECT_FLOAT_EQ(range.end, row.end);
    EXPECT_FLOAT_EQ(range.interval, row.interval);
    EXPECT_EQ(p.getNumSteps(), row.steps);
    EXPECT_EQ(p.isDiscrete(), row.discrete);
    EXPECT_FALSE(p.isMetaParameter());
    EXPECT_TRUE(p.isAutomatable());
    EXPECT_FALSE(p.isBoolean());
    EXPECT_EQ(p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_EQ(p.getVersionHint(), 0);
    // JUCE keeps defaults and current values between 0 and 1, so both are converted back before
    // they are compared. An untouched harness must hold its defaults, hence the same expected
    // value twice.
    EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getDefaultValue()), row.defaultValue);
    EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getValue()), row.defaultValue);
    // Each value goes through the range mapping first and then the formatter, so an error in
    // either shows up here.
    for (const auto& [real, text] : row.texts)
        EXPECT_EQ(textOf(p, real), text) << "value " << real;
    for (const auto& [text, real] : row.parses)
        EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getValueForText(text)), real) << "text " << text;
}

TEST(HostParameters, KorvoHasThirtyFiveParametersAsTheTableSays)
{
    ParameterHarness h(0);
    const auto& rows = table();
    ASSERT_EQ(h.keys.size(), rows.size());
    ASSERT_EQ(h.processor.getParameters().size(), int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(h.keys[i].key, rows[i].key);
        // The same objects in the same order in both lists, so the index a host uses and the
        // harness's key always mean the same parameter.
        EXPECT_EQ(h.keys[i].parameter, h.processor.getParameters()[int(i)]);
        expectParameterMatches(*h.keys[i].parameter, rows[i], juce::String(int(i)));
    }
    EXPECT_EQ(h.valueTreeState.state.getType().toString(), "HALVOXPLUGINSTATE");
}

TEST(HostParameters, TessoHasTheTwentyTwoOfItsEdition)
{
    ParameterHarness h(1);
    std::vector<const Expected*> tessoRows;
    // Keeps the order of the table, so the tessoId values met along the way must run 0, 1, 2 and
    // so on without a gap; the loop below checks that.
    for (const auto& row : table())
        if (row.tessoId >= 0)
            tessoRows.push_back(&row);
    ASSERT_EQ(tessoRows.size(), 22u);
    ASSERT_EQ(h.keys.size(), 22u);
    for (std::size_t i = 0; i < tessoRows.size(); ++i) {
        // A copy, because the room row is altered for this edition while the table is shared by
        // all tests.
        Expected row = *tessoRows[i];
        EXPECT_EQ(row.tessoId, int(i));
        if (juce::String(row.key) == "VirtualAcoustics") {
            row.defaultValue = 3; // Large Recording Hall, third Tesso room after the two plain ones
            row.texts = {{3, "RecordingHall"}, {19, "StringPlate"}, {2, "ConcertHall"}};
        }
        EXPECT_EQ(h.keys[i].key, row.key);
        expectParameterMatches(*h.keys[i].parameter, row, juce::String(int(i)));
    }
    // Fixed positions written out by hand, so that a reordering made in both the plug-in and the
    // table is still noticed.
    EXPECT_EQ(h.keys.front().key, "CoordinateSystem");
    EXPECT_EQ(h.keys[1].key, "Azimuth");
    EXPECT_EQ(h.keys[19].key, "StereoWidth");
    EXPECT_EQ(h.keys[20].key, "MasterGain");
    EXPECT_EQ(h.keys[21].key, "Clarity");
}

TEST(HostParameters, RoomMappingPlacesPositionsBetweenHundredths)
{
    for (int edition : {0, 1}) {
        SCOPED_TRACE(edition);
        ParameterHarness h(edition);
        auto& room = h.parameter(h.ids.getVirtualAcousticsId());
        // The last valid position, one less than the number of room names.
        const float last = edition == 1 ? 19.0f : 47.0f;
        // Position 5 is sent as 0.054, not 0.05. Being inside the hundredth and not on its edge,
        // it cannot slip to position 4 through float rounding on the way back.
        EXPECT_FLOAT_EQ(room.convertTo0to1(5), 0.054f);
        EXPECT_FLOAT_EQ(room.convertFrom0to1(0.054f), 5);
        EXPECT_FLOAT_EQ(room.convertFrom0to1(0.034f), 3);
        EXPECT_FLOAT_EQ(room.convertFrom0to1(0.0f), 0);
        // 0.5 would be position 50, which neither edition has, so it is held at the last room: 47
        // or 19.
        EXPECT_FLOAT_EQ(room.convertFrom0to1(0.5f), last);
        EXPECT_FLOAT_EQ(room.convertFrom0to1(1.0f), last);
        EXPECT_FLOAT_EQ(room.convertFrom0to1(last / 100.0f + 0.001f), last);
        // Every position survives the way to the host and back.
        for (int i = 0; i <= int(last); ++i)
            EXPECT_FLOAT_EQ(room.convertFrom0to1(room.convertTo0to1(float(i))), float(i)) << i;
        // Texts never leave the list, whatever the host asks for.
        EXPECT_EQ(room.getText(1.0f, 0), halvox::hostRoomNames(edition)[int(last)]);
    }
}

TEST(HostParameters, RoomIsContinuousOnlyUnderAudioUnitWrappers)
{
    using P = juce::AudioProcessor;
    // The wrapper type is given to the harness at construction, so each case needs its own
    // harness.
    for (auto [wrapper, discrete] : {std::pair{P::wrapperType_VST3, true}, std::pair{P::wrapperType_AAX, true},
                                     std::pair{P::wrapperType_Standalone, true},
                                     std::pair{P::wrapperType_AudioUnit, false},
                                     std::pair{P::wrapperType_AudioUnitv3, false}}) {
        ParameterHarness h(0, wrapper);
        EXPECT_EQ(h.parameter(h.ids.getVirtualAcousticsId()).isDiscrete(), discrete) << int(wrapper);
        // A control: the switch stays discrete under every wrapper, so the exception applies to
        // the room and not to all stepped parameters.
        EXPECT_TRUE(h.parameter(h.ids.getReverbOnId()).isDiscrete());
    }
}

TEST(HostParameters, HostRoomNamesAreOnePerPosition)
{
    EXPECT_EQ(halvox::hostRoomNames(0).size(), 48);
    EXPECT_EQ(halvox::hostRoomNames(1).size(), 20);
    // The count is asked for separately from the list of names; if the two disagreed, a position
    // would have no name or a name no position.
    EXPECT_EQ(halvox::roomPositionCount(0), 48);
    EXPECT_EQ(halvox::roomPositionCount(1), 20);
    for (int edition : {0, 1})
        for (const auto& name : halvox::hostRoomNames(edition))
            EXPECT_FALSE(name.containsChar(' ')) << name;
}

TEST(HostParameters, EveryParameterTellsTheListener)
{
    ParameterHarness h(0);
    for (const auto& key : h.keys)
        key.parameter->setValueNotifyingHost(0.75f);
    // The total and the count per ID belong together: 35 calls, one under each of the IDs "0" to
    // "34", rule out both a double report and one under another parameter's ID.
    EXPECT_EQ(h.totalChanges, 35);
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(h.changes[std::to_string(i)], 1) << i;
}

} // namespace
