#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>

namespace halvox {

// Display names of the formats that are no loudspeaker layout.
std::map<std::int32_t, juce::String> outputFormatDisplayNames();

// The display name, else the loudspeaker layout's name; a format with neither throws
// std::out_of_range.
juce::String getOutputFormatDisplayName(std::int32_t format);

// Headphones, Ambisonics and Speakers with their 38 generic formats; item id = format.
void fillOutputFormatMenu(juce::ComboBox& combo);

} // namespace halvox
