/*
 * Fills combo boxes with the output formats and room types and compares the whole content,
 * headings included, with a written-out list. A helper flattens the popup menu behind a combo into
 * lines of text, so order, ids, names and headings are all checked in one comparison. The display
 * names are also looked up directly by id, including one that must fail.
 */
#include "editor/menus/OutputFormatMenu.h"
#include "editor/menus/RoomMenu.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One line per menu entry: "# heading" or "id name".
std::vector<std::string> entries(juce::ComboBox& combo)
{
    std::vector<std::string> out;
    // The iterator starts before the first item, so next() has to be called before the first
    // getItem(). The root menu is read because the combo's own item functions leave headings out.
    for (juce::PopupMenu::MenuItemIterator it(*combo.getRootMenu()); it.next();) {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            out.push_back("# " + item.text.toStdString());
        else
            out.push_back(std::to_string(item.itemID) + " " + item.text.toStdString());
    }
    return out;
}

TEST(OutputFormatMenu, HoldsTheGenericFormatsUnderThreeHeadings)
{
    juce::ComboBox combo;
    halvox::fillOutputFormatMenu(combo);
    // The order is that of the menu, not of the ids: 61 and 63 stand before 41, and 65 before 48.
    // An entry added in id order would fail here.
    const std::vector<std::string> expected{
        "# Headphones", "2 Binaural (2CH)", "# Ambisonics", "4 FOA YouTube (4CH)", "5 SOA ambiX (9CH)",
        "6 TOA ambiX (16CH)", "7 FOA FuMa (4CH)", "8 SOA FuMa (9CH)", "9 TOA FuMa (16CH)", "# Speakers",
        "11 2.0 Stereo (2CH)", "21 LRCS", "22 Quad", "23 4.0", "24 5.0 Film", "25 5.0 ITU", "26 5.1 Film",
        "27 5.1 ITU", "28 6.0", "29 6.1", "30 7.0", "31 7.1", "32 7.1 SDDS", "33 5.0.2", "34 5.0.4", "35 5.1.2",
        "36 5.1.4", "37 7.0.2", "38 7.0.4", "39 7.1.2", "40 7.1.4", "61 9.0.4", "63 9.0.6", "41 9.1.2",
        "65 9.1.4", "48 9.1.6", "42 8.0", "43 9.1", "44 10.0", "45 11.1", "46 13.1"};
    EXPECT_EQ(entries(combo), expected);
    // Headings aren't counted: the list above has 41 lines, 3 of them headings.
    EXPECT_EQ(combo.getNumItems(), 38);
}

TEST(OutputFormatMenu, NamesComeFromTheTableElseFromTheLayout)
{
    EXPECT_EQ(halvox::getOutputFormatDisplayName(2), "Binaural (2CH)");
    EXPECT_EQ(halvox::getOutputFormatDisplayName(11), "2.0 Stereo (2CH)");
    EXPECT_EQ(halvox::getOutputFormatDisplayName(27), "5.1 ITU");
    EXPECT_EQ(halvox::outputFormatDisplayNames().size(), 8u);
    // The menu goes from 2 to 4, and an id without a name must throw rather than give an empty
    // text.
    EXPECT_THROW(halvox::getOutputFormatDisplayName(3), std::out_of_range);
}

TEST(RoomMenu, HoldsTheRoomTypesUnderThreeHeadings)
{
    juce::ComboBox combo;
    halvox::fillRoomMenu(combo);
    const std::vector<std::string> names{
        "Direct Signal", "Reflections Only", "Concert Hall 1", "Concert Hall 2", "Large Recording Hall",
        "Medium Recording Hall", "Kings Hall", "Cathedral", "Church", "Chapel", "Large Room", "Medium Room",
        "Small Room", "Office 1", "Office 2", "Small Studio", "Medium Conference Hall", "Cellar", "Empty Room",
        "Small Living Room", "Staircase", "Corridor", "Bathroom", "Restroom", "Car 1", "Car 2", "Booth", "Cinema",
        "Warehouse", "Outdoor Street", "Outdoor Alley", "Studio Room", "Live Stage", "Live Arena",
        "Heavy Ambience", "Plate Ambience", "Medium Ambience", "Small Ambience", "Vocal Hall 1", "Vocal Hall 2",
        "Vocal Plate", "Drum Room 1", "Drum Room 2", "Percussion Plate", "Percussion Ambience", "Acoustic Hall",
        "String Hall", "String Plate"};
    std::vector<std::string> expected;
    for (int id = 1; id <= 48; ++id) {
        // A heading goes in before the entry with this id, so entries 1 and 2 stand above the
        // first heading.
        if (id == 3)
            expected.push_back("# Rooms and Halls");
        if (id == 14)
            expected.push_back("# Post-Production and Halls");
        if (id == 32)
            expected.push_back("# Music Production");
        // Ids start at 1 and the names at index 0, so id 3 takes names[2], "Concert Hall 1".
        expected.push_back(std::to_string(id) + " " + names[std::size_t(id - 1)]);
    }
    EXPECT_EQ(entries(combo), expected);
}

} // namespace
