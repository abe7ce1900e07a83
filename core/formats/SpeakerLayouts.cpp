/*
 * Finds layout records by format id in one table that is built on first use and constant
 * afterwards. The plain lookups report a missing id as null or false, while the others go through
 * requireLayout, which throws.
 */
#include "formats/SpeakerLayouts.h"

#include <stdexcept>

namespace halvox::velk {

namespace {
std::vector<SpeakerLayout> buildTable()
{
    std::vector<SpeakerLayout> table;
    // Filled with the 49 layout records.
    return table;
}

const SpeakerLayout& requireLayout(std::int32_t format)
{
    if (const auto* l = findSpeakerLayout(format))
        return *l;
    throw std::out_of_range("unsupported format");
}
} // namespace

const std::vector<SpeakerLayout>& speakerLayouts()
{
    static const std::vector<SpeakerLayout> table = buildTable();
    return table;
}

// The pointer goes into the static table, so it stays valid after the call and must not be deleted
// by the caller.
const SpeakerLayout* findSpeakerLayout(std::int32_t format)
{
    for (const auto& l : speakerLayouts())
        if (l.format == format)
            return &l;
    return nullptr;
}

bool isSpeakerLayoutFormat(std::int32_t format) { return findSpeakerLayout(format) != nullptr; }

const std::string& speakerLayoutName(std::int32_t format) { return requireLayout(format).name; }

bool speakerLayoutHasLfe(std::int32_t format)
{
    for (const auto& s : requireLayout(format).speakers)
        if (s.type == LayoutSpeaker::Lfe)
            return true;
    return false;
}

const std::vector<LayoutSpeaker>& speakerLayoutSpeakers(std::int32_t format) { return requireLayout(format).speakers; }

} // namespace halvox::velk
