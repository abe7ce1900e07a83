/*
 * Pins the text identifier that each getter returns in both editions. Identifiers are running
 * numbers written as text: Korvo uses 0 to 34, while Tesso closes the gaps left by what it lacks
 * and uses 0 to 21, so one number can name different parameters in the two. A single table holds
 * both numberings, and the first test calls every getter on both objects, expecting an exception
 * where Tesso has no number. The second test covers how an edition number selects the object.
 */
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using halvox::ParameterIds;
using Getter = std::function<juce::String(const ParameterIds&)>;

struct Row {
    const char* name;
    // Holds a pointer to a member function and takes the object as its argument, so one row serves
    // both editions.
    Getter get;
    // The number without quotes; it is turned into text for the comparison.
    int korvo;
    int tesso; // -1: refused
};

const std::vector<Row>& rows()
{
    // Korvo numbers follow the row order. A Tesso number is the Korvo number less the refused rows
    // above it: VirtualAcoustics has three above, so 11 becomes 8, and Clarity has thirteen, so 34
    // becomes 21. A row added in the middle therefore shifts the numbers of those after it.
    static const std::vector<Row> table = {
        {"CoordinateSystem", &ParameterIds::getCoordinateSystemId, 0, 0},
        {"Azimuth", &ParameterIds::getAzimuthId, 1, 1},
        {"Elevation", &ParameterIds::getElevationId, 2, 2},
        {"Distance", &ParameterIds::getDistanceId, 3, 3},
        {"X", &ParameterIds::getXId, 4, 4},
        {"Y", &ParameterIds::getYId, 5, 5},
        {"Z", &ParameterIds::getZId, 6, 6},
        {"DirectGain", &ParameterIds::getDirectGainId, 7, 7},
        {"AzimuthScale", &ParameterIds::getAzimuthScaleId, 8, -1},
        {"DistanceScale", &ParameterIds::getDistanceScaleId, 9, -1},
        {"Occlusion", &ParameterIds::getOcclusionId, 10, -1},
        {"VirtualAcoustics", &ParameterIds::getVirtualAcousticsId, 11, 8},
        {"RoomSize", &ParameterIds::getRoomSizeId, 12, 9},
        {"ReverbON", &ParameterIds::getReverbOnId, 13, 10},
        {"ReverbGain", &ParameterIds::getReverbGainId, 14, 11},
        {"ReverbLowPass", &ParameterIds::getReverbLowPassId, 15, 12},
        {"ReverbHighPass", &ParameterIds::getReverbHighPassId, 16, -1},
        {"ReflectionON", &ParameterIds::getReflectionOnId, 17, 13},
        {"ReflectionGain", &ParameterIds::getReflectionGainId, 18, 14},
        {"ReflectionLowPass", &ParameterIds::getReflectionLowPassId, 19, 15},
        {"ReflectionHighPass", &ParameterIds::getReflectionHighPassId, 20, -1},
        {"RealTimeAuralization", &ParameterIds::getRealTimeAuralizationId, 21, -1},
        {"TopWall", &ParameterIds::getTopWallId, 22, -1},
        {"BottomWall", &ParameterIds::getBottomWallId, 23, -1},
        {"FrontWall", &ParameterIds::getFrontWallId, 24, -1},
        {"BackWall", &ParameterIds::getBackWallId, 25, -1},
        {"LeftWall", &ParameterIds::getLeftWallId, 26, -1},
        {"RightWall", &ParameterIds::getRightWallId, 27, -1},
        {"Bypass", &ParameterIds::getBypassId, 28, 16},
        {"BassBoost", &ParameterIds::getBassBoostId, 29, 17},
        {"PerformanceMode", &ParameterIds::getPerformanceModeId, 30, 18},
        {"StereoWidth", &ParameterIds::getStereoWidthId, 31, 19},
        {"MasterGain", &ParameterIds::getMasterGainId, 32, 20},
        {"LfeGain", &ParameterIds::getLfeGainId, 33, -1},
        {"Clarity", &ParameterIds::getClarityId, 34, 21},
    };
    return table;
}

TEST(ParameterIds, KorvoAndTessoIdentifiersFollowTheTable)
{
    const ParameterIds& korvo = *halvox::getParameterIdsForEdition(0);
    const ParameterIds& tesso = *halvox::getParameterIdsForEdition(1);
    // Catches a row dropped from the table, which the loop below would not notice.
    ASSERT_EQ(rows().size(), 35u);

    int offeredByTesso = 0;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.get(korvo).toStdString(), std::to_string(row.korvo));
        if (row.tesso >= 0) {
            EXPECT_EQ(row.get(tesso).toStdString(), std::to_string(row.tesso));
            ++offeredByTesso;
        } else {
            try {
                // The result is dropped: a getter without a number has to throw, not return an
                // empty or borrowed identifier.
                row.get(tesso);
                ADD_FAILURE() << "Tesso offered a parameter it lacks";
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "This feature is not supported for Halvox Tesso");
            }
        }
    }
    // 35 rows less 13 refusals; a row marked -1 by mistake, or the reverse, changes this count.
    EXPECT_EQ(offeredByTesso, 22);
}

TEST(ParameterIds, EditionPicksOneObjectPerEdition)
{
    const ParameterIds* tesso = halvox::getParameterIdsForEdition(1);
    const ParameterIds* korvo = halvox::getParameterIdsForEdition(0);
    // The same address on a second call: callers may compare these objects by pointer, as the
    // plugin entry test does.
    EXPECT_EQ(halvox::getParameterIdsForEdition(1), tesso);
    // Of the numbers tried only 1 selects Tesso; unknown ones, negative included, fall back to
    // Korvo and give no null.
    EXPECT_EQ(halvox::getParameterIdsForEdition(7), korvo);
    EXPECT_EQ(halvox::getParameterIdsForEdition(-1), korvo);
    EXPECT_NE(tesso, korvo);
}

} // namespace
