/*
 * Fills a combo with the room names in type order, placing section headings between consecutive
 * index ranges.
 */
#include "editor/menus/RoomMenu.h"

#include "rooms/VirtualAcoustics.h"

namespace halvox {

void fillRoomMenu(juce::ComboBox& combo)
{
    const auto add = [&combo](int first, int last) {
        // The id is shifted by one because JUCE reserves 0 for "nothing selected".
        for (int t = first; t <= last; ++t)
            combo.addItem(juce::String(velk::roomNames[std::size_t(t)]), t + 1);
    };
    // Types 0 and 1 stand above the first heading.
    add(0, 1);
    combo.addSectionHeading("Rooms and Halls");
    add(2, 12);
    combo.addSectionHeading("Post-Production and Halls");
    add(13, 30);
    combo.addSectionHeading("Music Production");
    add(31, 47);
}

} // namespace halvox
