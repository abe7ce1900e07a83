/*
 * Checks that output format ids translate to a host's own ids and back, using one table of
 * generic-to-variant pairs per host family. Each case puts a host type in force for a scope, then
 * compares both directions with that host's table. An id the table lacks must come back unchanged.
 */
#include "plugin/HostType.h"
#include "plugin/OutputFormatMapping.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Host = juce::PluginHostType::HostType;
using Pairs = std::map<int, int>; // generic -> variant

const Pairs logic{{21, 51}, {22, 52}, {27, 49}, {29, 53}, {31, 54}, {32, 50}, {35, 55}, {36, 56}, {39, 57}, {40, 58}};
// Tables can't be merged: generic 40 becomes 60 here but 58 in the table above, and 48 becomes 67
// here but 70 below.
const Pairs avid{{38, 59}, {40, 60}, {61, 62}, {63, 64}, {65, 66}, {48, 67}};
const Pairs nuendo{{43, 68}, {65, 69}, {48, 70}};
const Pairs none{};

struct HostCase {
    Host host;
    const Pairs* pairs;
};

const std::vector<HostCase> hosts = {
    {Host::AppleLogic, &logic},
    {Host::AppleGarageBand, &logic},
    {Host::AvidProTools, &avid},
    {Host::SteinbergNuendo3, &nuendo},
    {Host::SteinbergNuendo4, &nuendo},
    {Host::SteinbergNuendo5, &nuendo},
    {Host::SteinbergNuendoGeneric, &nuendo},
    {Host::SteinbergCubase10, &none},
    {Host::SteinbergCubaseGeneric, &none},
    {Host::Reaper, &none},
    {Host::AppleMainStage, &none},
    {Host::UnknownHost, &none},
};

TEST(OutputFormatMapping, EachHostMapsItsPairsAndNothingElse)
{
    for (const auto& [host, pairs] : hosts) {
        SCOPED_TRACE(int(host));
        halvox::ScopedPluginHostType scoped(host);
        Pairs inverse;
        // Variants must be distinct within a table, or a later pair would overwrite an earlier one
        // here.
        for (const auto& [generic, variant] : *pairs)
            inverse[variant] = generic;
        // The range runs past both ends of the tables, whose highest id is 70.
        for (int id = -1; id <= 72; ++id) {
            const int to = pairs->count(id) ? pairs->at(id) : id;
            const int from = inverse.count(id) ? inverse.at(id) : id;
            EXPECT_EQ(halvox::toHostOutputFormat(id), to) << id;
            EXPECT_EQ(halvox::fromHostOutputFormat(id), from) << id;
        }
    }
}

TEST(OutputFormatMapping, GenericFormatsSurviveTheRoundTripUnderEveryHost)
{
    // Variants are left out because they don't survive: under Logic 51 goes out as 51 but returns
    // as 21.
    const std::vector<int> offered = {2,  4,  5,  6,  7,  8,  9,  11, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                      32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 61, 63, 65};
    for (const auto& [host, pairs] : hosts) {
        halvox::ScopedPluginHostType scoped(host);
        for (int id : offered)
            EXPECT_EQ(halvox::fromHostOutputFormat(halvox::toHostOutputFormat(id)), id) << int(host) << " " << id;
    }
}

// A host type remembered from the first block would still give 59 for 38 in the second.
TEST(OutputFormatMapping, TheHostIsAskedOnEveryCall)
{
    {
        halvox::ScopedPluginHostType avidHost(Host::AvidProTools);
        EXPECT_EQ(halvox::toHostOutputFormat(38), 59);
    }
    {
        halvox::ScopedPluginHostType reaper(Host::Reaper);
        EXPECT_EQ(halvox::toHostOutputFormat(38), 38);
        EXPECT_EQ(halvox::fromHostOutputFormat(59), 59);
    }
}

} // namespace
