/*
 * Answers what kind of output a format id stands for and how many channels it needs. For the
 * channel count the layout table is asked first, and an id without a record there falls back to a
 * fixed map that is built once and only read afterwards.
 */
#include "formats/OutputFormat.h"

#include "formats/SpeakerLayouts.h"

#include <unordered_map>

namespace halvox::velk {

namespace {
const std::unordered_map<std::int32_t, std::uint64_t>& channelCountMap()
{
    // Ambisonic entries hold (order + 1) squared channels: 4, 9 and 16 for orders 1 to 3.
    static const std::unordered_map<std::int32_t, std::uint64_t> map{
        {2, 2}, {11, 2}, {4, 4}, {7, 4}, {5, 9}, {8, 9}, {6, 16}, {9, 16}};
    return map;
}

// Filled while the library loads, so that no audio-thread query builds it.
[[maybe_unused]] const auto& channelCountsAtLoad = channelCountMap();
} // namespace

std::uint64_t channelCountOfNonLayoutFormat(std::int32_t format)
{
    const auto& map = channelCountMap();
    const auto it = map.find(format);
    return it == map.end() ? 2 : it->second;
}

bool OutputFormat::isAmbix() const { return format >= 4 && format <= 6; }
bool OutputFormat::isSpeakerLayout() const { return isSpeakerLayoutFormat(format); }
// The layout check has to come first: speakerLayoutHasLfe throws for an id without a record, and
// the short circuit turns that case into false.
bool OutputFormat::hasLfe() const { return isSpeakerLayout() && speakerLayoutHasLfe(format); }
bool OutputFormat::isAmbisonics() const { return format >= 4 && format <= 9; }
bool OutputFormat::isStereo() const { return format == Stereo; }
bool OutputFormat::isBinaural() const { return format == Binaural; }

std::uint64_t OutputFormat::numChannels() const
{
    if (const auto* layout = findSpeakerLayout(format))
        return layout->speakers.size();
    return channelCountOfNonLayoutFormat(format);
}

} // namespace halvox::velk
