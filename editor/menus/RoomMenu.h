#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// The 48 room types under three headings; item id = room type + 1.
void fillRoomMenu(juce::ComboBox& combo);

} // namespace halvox
