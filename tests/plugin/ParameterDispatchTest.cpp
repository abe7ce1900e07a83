/*
 * Feeds values to a dispatcher by text identifier and checks which fields each one writes, which
 * it leaves alone and how often a reload is asked for. A table keyed by parameter name drives the
 * broad tests: the name is looked up as the identifier in the harness's edition, the value is
 * dispatched, and field snapshots from before and after are compared. Edition 0 offers the whole
 * table, edition 1 a subset with its own numbering. The coordinate mode decides which position
 * triple counts, so results depend on earlier dispatches and harnesses are not shared between
 * tests.
 */
#include "support/ParameterFields.h"
#include "support/ParameterHarness.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using halvox::test::ParameterHarness;
using halvox::test::changedFields;
using halvox::test::Fields;

Fields fieldsOf(const ParameterHarness& h)
{
    // Clarity and the coordinate mode are passed in beside the parameter set, so one snapshot
    // covers them too.
    return halvox::test::fieldsOf(*h.parameters, h.clarity(), h.synchronizer.getMode());
}

struct ReloadCounter : halvox::velk::IParameterSet::ReloadListener {
    void onReloadRequired() override { ++count; }
    int count = 0;
};

// One dispatch and its whole expected effect: the map is complete, so an empty one says that no
// field may move. The value is the real one, such as 5000 for a low-pass, not a normalised 0 to 1.
struct Row {
    const char* key;
    float value;
    Fields changes; // the fields that change and their new values
    // Calls of onReloadRequired expected from this one dispatch.
    int reloads;
};

// The default state is cartesian, so the polar triple is ignored and X, Y, Z move the source.
const std::vector<Row>& rows()
{
    // The source starts at X 0, Y 0, Z 3. X = 3 therefore gives an azimuth of atan2(3, 3) = 45
    // degrees and a distance of sqrt(9 + 9) = 4.243, Y = 3 does the same for the elevation, and Z
    // = 5 only moves the source out. CoordinateSystem 1 selects the polar triple, which is mode 0.
    // BottomWall uses 2.5 to show that its value is not rounded.
    static const std::vector<Row> table = {
        {"CoordinateSystem", 1, {{"mode", 0}}, 0},
        {"Azimuth", 45, {}, 0},
        {"Elevation", 10, {}, 0},
        {"Distance", 10, {}, 0},
        {"X", 3, {{"azimuth", 45}, {"distance", std::sqrt(18.0f)}}, 0},
        {"Y", 3, {{"elevation", 45}, {"distance", std::sqrt(18.0f)}}, 0},
        {"Z", 5, {{"distance", 5}}, 0},
        {"DirectGain", -6, {{"directGain", -6}}, 0},
        {"AzimuthScale", 2, {{"azimuthScale", 2}}, 0},
        {"DistanceScale", 0.5f, {{"distanceScale", 0.5f}}, 0},
        {"Occlusion", 0.3f, {{"occlusion", 0.3f}}, 0},
        {"VirtualAcoustics", 7, {{"roomType", 7}}, 1},
        {"RoomSize", 70, {{"roomSize", 70}}, 0},
        {"ReverbON", 0, {{"reverbOn", 0}}, 1},
        {"ReverbGain", -3, {{"reverbGain", -3}}, 0},
        {"ReverbLowPass", 5000, {{"reverbLowPass", 5000}}, 0},
        {"ReverbHighPass", 200, {{"reverbHighPass", 200}}, 0},
        {"ReflectionON", 0, {{"reflectionsOn", 0}}, 1},
        {"ReflectionGain", -2, {{"reflectionGain", -2}}, 0},
        {"ReflectionLowPass", 6000, {{"reflectionLowPass", 6000}}, 0},
        {"ReflectionHighPass", 300, {{"reflectionHighPass", 300}}, 0},
        {"RealTimeAuralization", 1, {{"realtimeAuralization", 1}}, 1},
        {"TopWall", 7, {{"topWall", 7}}, 0},
        {"BottomWall", 2.5f, {{"bottomWall", 2.5f}}, 0},
        {"FrontWall", 3, {{"frontWall", 3}}, 0},
        {"BackWall", 4, {{"backWall", 4}}, 0},
        {"LeftWall", 5, {{"leftWall", 5}}, 0},
        {"RightWall", 6, {{"rightWall", 6}}, 0},
        {"Bypass", 1, {{"bypass", 1}}, 0},
        {"BassBoost", 1, {{"bassBoost", 1}}, 0},
        {"PerformanceMode", 1, {{"performanceMode", 1}}, 1},
        {"StereoWidth", 90, {{"stereoWidth", 90}}, 0},
        {"MasterGain", -10, {{"masterGain", -10}}, 0},
        {"LfeGain", -20, {{"lfeGain", -20}}, 0},
        {"Clarity", 40, {{"clarity", 40}}, 0},
    };
    return table;
}

juce::String idOfKey(const ParameterHarness& h, const juce::String& key)
{
    for (const auto& k : h.keys)
        if (k.key == key)
            return k.parameter->paramID;
    // The empty string means that this edition has no such parameter; the table loops skip the row
    // on it.
    return {};
}

void expectFields(const Fields& actual, const Fields& expected)
{
    // Equal sizes plus every expected name found mean that both sets of names are the same, so an
    // unexpected extra field fails too. An ASSERT here leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, value] : expected) {
        // at() below throws on a missing name, so presence is asserted first.
        ASSERT_TRUE(actual.count(name)) << name;
        EXPECT_NEAR(actual.at(name), value, 1e-4f) << name;
    }
}

TEST(ParameterDispatch, EachIdentifierWritesItsOneField)
{
    for (int edition : {0, 1}) {
        int rowsRun = 0;
        for (const auto& row : rows()) {
            // A fresh harness for each row: once CoordinateSystem has switched to polar, the X row
            // would change nothing.
            ParameterHarness h(edition);
            const auto id = idOfKey(h, row.key);
            if (id.isEmpty())
                continue; // Tesso lacks it
            ++rowsRun;
            SCOPED_TRACE(std::string(row.key) + " edition " + std::to_string(edition));
            Fields changes = row.changes;
            if (edition == 1 && juce::String(row.key) == "VirtualAcoustics")
                changes = {{"roomType", 31}}; // Tesso position 7: Studio Room
            ReloadCounter reloads;
            // The counter is a local declared after h and is destroyed before it, so it has to
            // leave the listener list at the end of the row.
            h.parameters->addReloadListener(&reloads);
            const auto before = fieldsOf(h);
            h.dispatcher.dispatch(id, row.value);
            expectFields(changedFields(before, fieldsOf(h)), changes);
            EXPECT_EQ(reloads.count, row.reloads);
            h.parameters->removeReloadListener(&reloads);
        }
        // Skipped rows are silent, so the count makes sure that just the 13 rows Tesso lacks were
        // left out.
        EXPECT_EQ(rowsRun, edition == 1 ? 22 : 35);
    }
}

TEST(ParameterDispatch, HostParametersReachTheDispatchOncePerChange)
{
    for (int edition : {0, 1}) {
        ParameterHarness h(edition);
        // One harness takes all rows in turn, so state builds up. Each value has to differ from
        // the parameter's default, or its first set would not count as a change.
        for (const auto& row : rows()) {
            const auto id = idOfKey(h, row.key);
            if (id.isEmpty())
                continue;
            h.setReal(id, row.value);
            h.setReal(id, row.value); // unchanged: JUCE passes nothing on
        }
        // Changes count even where no field moves: X is still counted although the first row has
        // switched to polar.
        EXPECT_EQ(h.totalChanges, edition == 1 ? 22 : 35);
        EXPECT_EQ(h.parameters->getMasterGain(), -10.0f);
        EXPECT_FLOAT_EQ(h.clarity(), 40.0f);
    }
}

TEST(ParameterDispatch, IdentifiersOfNoRowChangeNothing)
{
    for (int edition : {0, 1}) {
        ParameterHarness h(edition);
        const auto before = fieldsOf(h);
        // "35" is one past Korvo's last number. "00" and " 1" would pass for 0 and 1 if read as
        // numbers, so identifiers have to match as text, and "Azimuth" is a key, not an
        // identifier. For Tesso the numbers 22 to 34, valid in Korvo, are strangers as well.
        std::vector<juce::String> strangers = {"", "35", "-1", "00", " 1", "Azimuth", "x"};
        if (edition == 1)
            for (int i = 22; i <= 34; ++i)
                strangers.push_back(juce::String(i));
        for (const auto& id : strangers)
            EXPECT_NO_THROW(h.dispatcher.dispatch(id, 1.0f)) << id;
        EXPECT_TRUE(changedFields(before, fieldsOf(h)).empty());
    }
}

TEST(ParameterDispatch, TessoRefusesWhatItLacks)
{
    const auto& tesso = *halvox::getParameterIdsForEdition(1);
    for (auto get : {&halvox::ParameterIds::getReverbHighPassId, &halvox::ParameterIds::getReflectionHighPassId,
                     &halvox::ParameterIds::getLfeGainId, &halvox::ParameterIds::getTopWallId,
                     &halvox::ParameterIds::getAzimuthScaleId}) {
        // A try block instead of EXPECT_THROW, because the message is compared as well as the
        // type.
        try {
            (tesso.*get)();
            ADD_FAILURE() << "no refusal";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "This feature is not supported for Halvox Tesso");
        }
    }
}

TEST(ParameterDispatch, SameIdentifierSelectsTheRowOfTheEdition)
{
    // Identifier 8 is AzimuthScale in Korvo and VirtualAcoustics in Tesso, so the same call has to
    // write different fields.
    ParameterHarness korvo(0), tesso(1);
    korvo.dispatcher.dispatch("8", 2.0f);
    tesso.dispatcher.dispatch("8", 2.0f);
    EXPECT_EQ(korvo.parameters->getAzimuthScale(), 2.0f);
    std::unique_ptr<halvox::velk::IParameterSet::IReloadParameterSet> r;
    tesso.parameters->createReloadParameterSet(r);
    EXPECT_EQ(r->getRoomType(), halvox::velk::VirtualAcoustics::ConcertHall1);
    // Still the default: the 2 must not have reached the field that Korvo keeps under this number.
    EXPECT_EQ(tesso.parameters->getAzimuthScale(), 1.0f);
}

TEST(ParameterDispatch, RoomValuesRoundToTheNearestPositionFromBelow)
{
    struct Case {
        float value;
        int roomType;
    };
    // Rounding up starts late: 4.6 becomes 5 but 4.59 falls to 4, so the border lies between them
    // and not at 4.5. 47 is the last Korvo position, as 48 is refused in the next test.
    for (const Case c : {Case{5, 5}, Case{4.6f, 5}, Case{4.59f, 4}, Case{0, 0}, Case{47, 47}}) {
        ParameterHarness h(0);
        h.dispatcher.dispatch(h.ids.getVirtualAcousticsId(), c.value);
        std::unique_ptr<halvox::velk::IParameterSet::IReloadParameterSet> r;
        h.parameters->createReloadParameterSet(r);
        EXPECT_EQ(int(r->getRoomType()), c.roomType) << c.value;
    }
}

TEST(ParameterDispatch, RoomValuesThatNameNoRoomKeepTheCurrentOneWithoutThrowing)
{
    // Automation runs on the host's audio thread: a bad value must not throw into the host.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 48.0f, -5.0f, 1e9f}) {
        ParameterHarness h(0);
        // 7 is not the default room, so a bad value that reset the room to its default would show.
        h.dispatcher.dispatch(h.ids.getVirtualAcousticsId(), 7.0f);
        EXPECT_NO_THROW(h.dispatcher.dispatch(h.ids.getVirtualAcousticsId(), bad)) << bad;
        std::unique_ptr<halvox::velk::IParameterSet::IReloadParameterSet> r;
        h.parameters->createReloadParameterSet(r);
        EXPECT_EQ(int(r->getRoomType()), 7) << bad;
    }
    ParameterHarness tesso(1);
    EXPECT_NO_THROW(tesso.dispatcher.dispatch(tesso.ids.getVirtualAcousticsId(), 30.0f));
}

TEST(ParameterDispatch, SwitchesAreOnlyAboveOneHalf)
{
    ParameterHarness h(0);
    // Both sides of the border: 0.51 switches on, exactly 0.5 switches off again.
    h.dispatcher.dispatch(h.ids.getBypassId(), 0.51f);
    EXPECT_TRUE(h.parameters->isBypassed());
    h.dispatcher.dispatch(h.ids.getBypassId(), 0.5f);
    EXPECT_FALSE(h.parameters->isBypassed());
    // The mode number runs the other way: 0.5 is not above the border and stays cartesian, mode 1,
    // while 1.0 gives polar, mode 0.
    h.dispatcher.dispatch(h.ids.getCoordinateSystemId(), 0.5f);
    EXPECT_EQ(h.synchronizer.getMode(), 1);
    h.dispatcher.dispatch(h.ids.getCoordinateSystemId(), 1.0f);
    EXPECT_EQ(h.synchronizer.getMode(), 0);
}

TEST(ParameterDispatch, PolarModeWritesThePolarTripleAndIgnoresCartesian)
{
    ParameterHarness h(0);
    h.dispatcher.dispatch(h.ids.getCoordinateSystemId(), 1.0f);
    h.dispatcher.dispatch(h.ids.getAzimuthId(), -60.0f);
    h.dispatcher.dispatch(h.ids.getElevationId(), 20.0f);
    // 45 is beyond the limit and is stored as 30, as checked below.
    h.dispatcher.dispatch(h.ids.getDistanceId(), 45.0f);
    // Taken after the polar values, so that the comparison shows the effect of X and Y alone.
    const auto before = fieldsOf(h);
    h.dispatcher.dispatch(h.ids.getXId(), 7.0f);
    h.dispatcher.dispatch(h.ids.getYId(), 7.0f);
    EXPECT_TRUE(changedFields(before, fieldsOf(h)).empty());
    EXPECT_EQ(h.parameters->getAzimuth(), -60.0f);
    EXPECT_EQ(h.parameters->getElevation(), 20.0f);
    EXPECT_EQ(h.parameters->getDistance(), 30.0f);

    // Back to cartesian: the position is taken from the parameter set, the dropped X and
    // Y were not remembered.
    h.dispatcher.dispatch(h.ids.getCoordinateSystemId(), 0.0f);
    // Y and a zero Z: with the dropped 7s the source would go right (+90).
    h.dispatcher.dispatch(h.ids.getZId(), 0.0f);
    // With Z at 0 only X and Y count. The polar position gives x = 30 * cos 20 * sin -60 = -24.4
    // and y = 30 * sin 20 = 10.3, so the source lies directly to the left.
    EXPECT_NEAR(h.parameters->getAzimuth(), -90.0f, 1e-3f);
    const float rad = 3.14159265f / 180.0f;
    const float x = 30.0f * std::cos(20.0f * rad) * std::sin(-60.0f * rad), y = 30.0f * std::sin(20.0f * rad);
    // x is negative, so -x is the horizontal distance: atan2(10.3, 24.4) is about 22.8 degrees.
    EXPECT_NEAR(h.parameters->getElevation(), std::atan2(y, -x) / rad, 1e-3f);
}

TEST(ParameterDispatch, CartesianDistanceIsLimitedTo30Metres)
{
    ParameterHarness h(0);
    h.dispatcher.dispatch(h.ids.getXId(), 30.0f);
    h.dispatcher.dispatch(h.ids.getYId(), 30.0f);
    h.dispatcher.dispatch(h.ids.getZId(), 30.0f);
    // Three times 30 lies at sqrt(2700), about 52 metres. The limit shortens the distance only;
    // the angles are those of the full position.
    EXPECT_NEAR(h.parameters->getAzimuth(), 45.0f, 1e-3f);
    EXPECT_NEAR(h.parameters->getElevation(), 35.264f, 1e-3f);
    EXPECT_NEAR(h.parameters->getDistance(), 30.0f, 1e-4f);
    // The synchroniser keeps the unlimited values: shrinking X alone moves the source in.
    h.dispatcher.dispatch(h.ids.getXId(), 0.0f);
    EXPECT_NEAR(h.parameters->getAzimuth(), 0.0f, 1e-3f);
    EXPECT_NEAR(h.parameters->getElevation(), 45.0f, 1e-3f);
    // Y and Z are still 30 each, 42.4 metres, so the limit applies again. Had the shortened values
    // been kept, about 17.3 each, this would be 24.5.
    EXPECT_NEAR(h.parameters->getDistance(), 30.0f, 1e-4f);
}

TEST(ParameterDispatch, ForcedSetsReachTheDispatchExactlyOnce)
{
    ParameterHarness h(0);
    auto& x = h.parameter(h.ids.getXId());
    // Unchanged (and first) set, then a changed one, then an unchanged one.
    for (float real : {0.0f, 2.0f, 2.0f}) {
        // The count is taken anew in each round, so a set that arrives twice fails just as one
        // that is swallowed for being unchanged.
        const int before = h.totalChanges;
        halvox::setParameterReachingDispatch(x, x.convertTo0to1(real), h);
        EXPECT_EQ(h.totalChanges, before + 1) << real;
    }
    // Z is still 3, so X = 2 gives atan2(2, 3), about 33.7 degrees; the factor turns radians into
    // degrees.
    EXPECT_NEAR(h.parameters->getAzimuth(), std::atan2(2.0f, 3.0f) * 57.29578f, 1e-3f);
}

} // namespace
