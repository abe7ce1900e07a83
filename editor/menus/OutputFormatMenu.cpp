/*
 * Builds the output format menu and names its entries. Names come from a small table first and
 * from the loudspeaker layout names otherwise, and each format number doubles as the combo's item
 * id, so a selection can be read back without a lookup.
 */
#include "editor/menus/OutputFormatMenu.h"

#include "formats/IOutputFormat.h"
#include "formats/SpeakerLayouts.h"

#include <array>

namespace halvox {

namespace {

using F = velk::IOutputFormat;

// These formats need an entry in outputFormatDisplayNames, as they are no loudspeaker layouts and
// the fallback has no name for them.
constexpr std::array<std::int32_t, 6> ambisonicItems{F::Ambix1, F::Ambix2, F::Ambix3, F::Fuma1, F::Fuma2, F::Fuma3};
// The generic loudspeaker layouts in menu order; host variants never appear.
constexpr std::array<std::int32_t, 31> speakerItems{
    F::Stereo, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
    37,        38, 39, 40, 61, 63, 41, 65, 48, 42, 43, 44, 45, 46};

} // namespace

std::map<std::int32_t, juce::String> outputFormatDisplayNames()
{
    return {{F::Binaural, "Binaural (2CH)"},   {F::Ambix1, "FOA YouTube (4CH)"}, {F::Ambix2, "SOA ambiX (9CH)"},
            {F::Ambix3, "TOA ambiX (16CH)"},   {F::Fuma1, "FOA FuMa (4CH)"},     {F::Fuma2, "SOA FuMa (9CH)"},
            {F::Fuma3, "TOA FuMa (16CH)"},     {F::Stereo, "2.0 Stereo (2CH)"}};
}

juce::String getOutputFormatDisplayName(std::int32_t format)
{
    const auto names = outputFormatDisplayNames();
    // Stereo is found here and gives "2.0 Stereo (2CH)"; 21 is not in the table and takes the
    // layout name below.
    if (const auto it = names.find(format); it != names.end())
        return it->second;
    return juce::String(velk::speakerLayoutName(format));
}

void fillOutputFormatMenu(juce::ComboBox& combo)
{
    combo.addSectionHeading("Headphones");
    combo.addItem(getOutputFormatDisplayName(F::Binaural), F::Binaural);
    combo.addSectionHeading("Ambisonics");
    for (const auto f : ambisonicItems)
        combo.addItem(getOutputFormatDisplayName(f), f);
    combo.addSectionHeading("Speakers");
    for (const auto f : speakerItems)
        combo.addItem(getOutputFormatDisplayName(f), f);
}

} // namespace halvox
