/*
 * Checks the table of envelope gains that shortens a room response, one row per room size and one
 * column per hundredth of the response. Fixed anchor values pin single cells, while the other
 * tests hold the shape between them: gains fall along a row and rise from row to row. Together
 * these rules place the table's minimum at the end of row 0 and its maximum in column 0.
 */
#include "reverb/RoomSizeEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace halvox::velk {
namespace {

struct Anchor {
    std::size_t row;
    std::size_t column;
    float value;
};

// The measured values the table must run through exactly.
const Anchor anchors[] = {
    {0, 0, 1.0f},          {0, 1, 0.97768307f},   {0, 10, 0.6666667f},   {0, 20, 0.33333334f},
    {0, 50, 0.10397219f},  {0, 75, 0.064786404f}, {0, 99, 0.04748772f},  {25, 0, 1.0f},
    {25, 1, 0.9976368f},   {25, 10, 0.9693964f},  {25, 20, 0.9102587f},  {25, 50, 0.23420453f},
    {25, 75, 0.09045585f}, {25, 99, 0.055949844f}, {50, 0, 1.0f},        {50, 1, 0.99921465f},
    {50, 10, 0.9908984f},  {50, 20, 0.97791207f}, {50, 50, 0.85434544f}, {50, 75, 0.26276785f},
    {50, 99, 0.095703214f}, {75, 0, 1.0f},        {75, 1, 0.99961513f},  {75, 10, 0.9957369f},
    {75, 20, 0.99031734f}, {75, 50, 0.959326f},   {75, 75, 0.86438054f}, {75, 99, 0.32776958f},
    {99, 0, 1.0f},         {99, 1, 0.9997684f},   {99, 10, 0.9974936f},  {99, 20, 0.9944851f},
    {99, 50, 0.9803038f},  {99, 75, 0.9541935f},  {99, 99, 0.8751511f},
};

TEST(RoomSizeEnvelope, RunsThroughEveryMeasuredValueExactly)
{
    // Compared without tolerance, so a table rebuilt by interpolation has to reproduce the anchors
    // to the last bit of a float.
    for (const auto& a : anchors)
        EXPECT_EQ(roomSizeEnvelope[a.row][a.column], a.value) << "row " << a.row << " column " << a.column;
}

TEST(RoomSizeEnvelope, EveryRowStartsAtOneAndFallsToItsEnd)
{
    for (std::size_t r = 0; r < roomSizeEnvelopeRows; ++r) {
        EXPECT_EQ(roomSizeEnvelope[r][0], 1.0f) << "row " << r;
        for (std::size_t c = 1; c < roomSizeEnvelopeColumns; ++c)
            ASSERT_LE(roomSizeEnvelope[r][c], roomSizeEnvelope[r][c - 1]) << "row " << r << " column " << c;
        // The loop above accepts equal neighbours, so a row that stays at one throughout would
        // pass without this strict check.
        EXPECT_LT(roomSizeEnvelope[r][99], roomSizeEnvelope[r][0]) << "row " << r;
    }
}

TEST(RoomSizeEnvelope, LargerRoomsFallLater)
{
    // Ties are allowed because every row starts at 1, which makes column 0 equal in all rows.
    for (std::size_t c = 0; c < roomSizeEnvelopeColumns; ++c)
        for (std::size_t r = 1; r < roomSizeEnvelopeRows; ++r)
            ASSERT_GE(roomSizeEnvelope[r][c], roomSizeEnvelope[r - 1][c]) << "row " << r << " column " << c;
}

TEST(RoomSizeEnvelope, GainsStayBetweenTheSmallestMeasuredValueAndOne)
{
    // Each starts at the opposite end of the range, so the first row already replaces them.
    float lowest = 1.0f, highest = 0.0f;
    for (const auto& row : roomSizeEnvelope) {
        lowest = std::min(lowest, *std::min_element(row.begin(), row.end()));
        highest = std::max(highest, *std::max_element(row.begin(), row.end()));
    }
    // The smallest room's last value is the smallest of the table.
    EXPECT_EQ(lowest, 0.04748772f);
    EXPECT_EQ(highest, 1.0f);
}

} // namespace
} // namespace halvox::velk
