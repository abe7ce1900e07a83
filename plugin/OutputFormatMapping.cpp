/*
 * Translates output-format identifiers through one small table per host family, searched from left
 * to right for storing and from right to left for showing or saving. Within a table no number
 * occurs twice, so a mapped identifier leads back to its origin.
 */
#include "plugin/OutputFormatMapping.h"

#include "plugin/HostType.h"

#include <span>
#include <utility>

namespace halvox {

namespace {

using FormatPair = std::pair<int, int>; // (generic, host variant)

constexpr FormatPair logicPairs[] = {{21, 51}, {22, 52}, {27, 49}, {29, 53}, {31, 54},
                                     {32, 50}, {35, 55}, {36, 56}, {39, 57}, {40, 58}};
constexpr FormatPair avidPairs[] = {{38, 59}, {40, 60}, {61, 62}, {63, 64}, {65, 66}, {48, 67}};
constexpr FormatPair nuendoPairs[] = {{43, 68}, {65, 69}, {48, 70}};

std::span<const FormatPair> pairsFor(const juce::PluginHostType& host)
{
    if (host.isLogic() || host.isGarageBand())
        return logicPairs;
    if (host.isProTools())
        return avidPairs;
    if (host.isNuendo())
        return nuendoPairs;
    return {};
}

} // namespace

int toHostOutputFormat(int generic, const juce::PluginHostType& host)
{
    // Under Logic 21 becomes 51, while 23 has no row and stays 23. For other hosts the span is
    // empty and the loop does not run.
    for (const auto& [from, to] : pairsFor(host))
        if (from == generic)
            return to;
    return generic;
}

int fromHostOutputFormat(int stored, const juce::PluginHostType& host)
{
    for (const auto& [from, to] : pairsFor(host))
        if (to == stored)
            return from;
    return stored;
}

int toHostOutputFormat(int generic) { return toHostOutputFormat(generic, getPluginHostType()); }
int fromHostOutputFormat(int stored) { return fromHostOutputFormat(stored, getPluginHostType()); }

} // namespace halvox
