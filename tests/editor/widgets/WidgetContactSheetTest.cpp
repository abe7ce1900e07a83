/*
 * Draws a picture of the plug-in's widgets for a person to look at: one row per widget family, one
 * column per value or state, each over the piece of panel background it covers in the window. A
 * table of families supplies, for each kind, its place on the panel and functions that create it,
 * set it and highlight it, so the drawing loop needs no knowledge of the concrete types. The test
 * first measures the crops to size the sheet, then builds fresh widgets for each cell, paints them
 * offscreen and writes a PNG. The checks cover the background's width and the writing of the file,
 * not the pixels drawn.
 */
#include "editor/widgets/ComboBoxes.h"
#include "editor/widgets/ConnectionState.h"
#include "editor/widgets/Fonts.h"
#include "editor/widgets/Highlightable.h"
#include "editor/widgets/LinearSliders.h"
#include "editor/widgets/RotarySliders.h"
#include "editor/widgets/SliderTextBox.h"
#include "editor/widgets/ToggleButtons.h"

#include "PanelBackground.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace halvox;

// One widget family, placed where the panel puts one of its kind, so that it is drawn over
// the rings, grooves and captions of the background beneath it.
struct Family {
    const char* title;
    // Also the bounds the widget is given before painting, so a wrong position here shows as a
    // widget misaligned with the artwork beneath it.
    juce::Rectangle<int> widget;  // in panel units
    juce::Rectangle<int> valueBox; // empty: none
    std::function<std::unique_ptr<juce::Component>()> make;
    // Sets the widget to a proportion of its range (or on/off), enabled or not.
    std::function<void(juce::Component&, double, bool)> set;
    // Outlines it, for the widgets the panel makes highlightable.
    std::function<void(juce::Component&, bool)> highlight = [](juce::Component&, bool) {};
};

const juce::Colour highlightColour(0xffffc040);
const juce::Colour boxColour(80, 232, 216);

// The cast needs the exact Highlightable<T> that the family's make function created. A family that
// pairs another T with this function throws std::bad_cast when its first cell is drawn.
template <typename T>
std::function<void(juce::Component&, bool)> highlighter()
{
    return [](juce::Component& c, bool on) { dynamic_cast<Highlightable<T>&>(c).setHighlighted(on, highlightColour); };
}

// Minimum and maximum are captured by value because the returned functions run long after this
// call has ended. The box may be empty, and then the slider is drawn without a text box.
template <typename T>
Family slider(const char* title, juce::Rectangle<int> widget, juce::Rectangle<int> box, double minimum, double maximum)
{
    return {title, widget, box,
            [minimum, maximum] {
                auto s = std::make_unique<Highlightable<T>>("sheet");
                // An interval of 0 leaves the range continuous, so the quarter positions are not
                // snapped to a step.
                s->setRange(minimum, maximum, 0.0);
                return s;
            },
            [](juce::Component& c, double p, bool enabled) {
                auto& s = dynamic_cast<juce::Slider&>(c);
                // The proportion goes through the slider's own mapping, so a column shows the same
                // position along the travel even where the range is skewed. Without skew, 0.25 on
                // -96 to 24 gives -66.
                s.setValue(s.proportionOfLengthToValue(p), juce::sendNotificationSync);
                s.setEnabled(enabled);
            },
            highlighter<T>()};
}

template <typename T>
Family toggle(const char* title, juce::Rectangle<int> widget)
{
    return {title, widget, {}, [] { return std::make_unique<Highlightable<T>>("sheet"); },
            [](juce::Component& c, double p, bool enabled) {
                auto& b = dynamic_cast<juce::Button&>(c);
                // A toggle has only two states, so the columns 0 and 0.25 show it off and 0.5,
                // 0.75 and 1 show it on.
                b.setToggleState(p >= 0.5, juce::dontSendNotification);
                b.setEnabled(enabled);
            },
            highlighter<T>()};
}

// Five items: the proportion picks one.
void selectItem(juce::Component& c, double p, bool enabled)
{
    auto& box = dynamic_cast<juce::ComboBox&>(c);
    // The index runs from 0 to 4: 0.25 gives 1, 0.75 gives 3 and 1 gives 4. A list of another
    // length needs another factor here.
    box.setSelectedItemIndex(juce::roundToInt(p * 4), juce::dontSendNotification);
    box.setEnabled(enabled);
}

std::vector<Family> families()
{
    return {
        slider<RotarySliderGain>("RotarySliderGain", {820, 334, 72, 72}, {894, 378, 42, 18}, -96, 24),
        slider<RotarySliderSmallGain>("RotarySliderSmallGain", {838, 264, 36, 36}, {838, 300, 36, 18}, -96, 24),
        slider<RotarySliderSmall>("RotarySliderSmall", {357, 105, 36, 36}, {357, 141, 36, 18}, 0, 1),
        slider<RotarySliderSmallFilterFrequency>("RotarySliderSmallFilterFrequency", {677, 54, 36, 36}, {677, 90, 36, 18}, 20,
                                                 20000),
        slider<RotarySliderCenteredSmall>("RotarySliderCenteredSmall", {333, 54, 36, 36}, {372, 66, 36, 18}, 0, 1),
        slider<HorizontalSliderLong>("HorizontalSliderLong", {72, 369, 258, 18}, {198, 387, 36, 18}, 0, 30),
        slider<HorizontalSliderLongCentered>("HorizontalSliderLongCentered", {71, 63, 258, 18}, {198, 45, 36, 18}, -180, 180),
        slider<HorizontalSliderSmallIndicator>("HorizontalSliderSmallIndicator", {468, 138, 108, 18}, {588, 138, 42, 18}, 0, 1),
        slider<VerticalSliderLongCentered>("VerticalSliderLongCentered", {50, 84, 18, 258}, {12, 231, 36, 18}, -90, 90),
        toggle<ToggleButton>("ToggleButton", {435, 223, 18, 18}),
        toggle<ToggleSwitch>("ToggleSwitch", {336, 18, 36, 18}),
        {"ComboBox36px", {438, 96, 192, 24}, {},
         [] {
             auto box = std::make_unique<Highlightable<ComboBox36px>>("RoomPreset");
             box->addItemList({"Direct Signal", "Reflections Only", "Medium Conference Hall", "Small Room", "Car"}, 1);
             return box;
         },
         selectItem,
         highlighter<ComboBox36px>()},
        {"ComboBox24px", {828, 214, 114, 18}, {},
         [] {
             auto box = std::make_unique<ComboBox24px>("outputComboBox_", getLatoMediumFont(), 12.5f);
             box->addItemList({"Binaural (2CH)", "FOA YouTube (4CH)", "TOA ambiX (16CH)", "2.0 Stereo (2CH)", "7.1 SDDS"}, 1);
             return box;
         },
         selectItem},
        {"ConnectionState", {837, 154, 72, 24}, {}, [] { return std::make_unique<ConnectionState>(); },
         [](juce::Component& c, double p, bool enabled) {
             dynamic_cast<ConnectionState&>(c).setConnected(p >= 0.5);
             c.setEnabled(enabled);
         }},
    };
}

struct Column {
    const char* title;
    double value;
    bool enabled;
    bool highlighted;
};

// The last two columns repeat 0.75 so that the disabled and highlighted looks can be compared with
// the plain one at the same position.
const Column columns[] = {{"0", 0.0, true, false},          {"0.25", 0.25, true, false}, {"0.5", 0.5, true, false},
                          {"0.75", 0.75, true, false},      {"1", 1.0, true, false},     {"disabled 0.75", 0.75, false, false},
                          {"highlighted 0.75", 0.75, true, true}};

constexpr int scale = 2;   // the background's own resolution
constexpr int margin = 8;  // panel units of background around each crop
constexpr int titleWidth = 150;
constexpr int headerHeight = 16;

TEST(WidgetContactSheet, EveryFamilyAtSeveralValuesOverThePanel)
{
    const juce::Image background =
        juce::ImageCache::getFromMemory(PanelBackground::panelBackground_png, PanelBackground::panelBackground_pngSize);
    // The crops below are read at twice their panel coordinates, which holds only for an image
    // 1920 pixels wide over a panel of 960 units. An image that failed to load has width 0 and
    // stops the test here as well.
    ASSERT_EQ(background.getWidth(), 1920);

    const auto all = families();
    std::vector<juce::Rectangle<int>> crops;
    int sheetHeight = headerHeight, cellWidth = 0;
    for (const Family& f : all) {
        // An empty value box is left out of the union explicitly. RotarySliderGain covers 116 by
        // 72 units together with its box, so its crop starts at (812, 326) and measures 132 by 88.
        const auto crop = (f.valueBox.isEmpty() ? f.widget : f.widget.getUnion(f.valueBox)).expanded(margin);
        crops.push_back(crop);
        // The drawing loop advances y by this same expression; the two must change together or
        // rows fall off the sheet. The gain row takes 88 + 4 = 92 units.
        sheetHeight += std::max(crop.getHeight(), 20) + 4;
        cellWidth = std::max(cellWidth, crop.getWidth());
    }
    const int columnCount = int(std::size(columns));
    // The widest crop sets one width for all columns: the long horizontal sliders need 258 + 16 =
    // 274 units, so seven columns give 150 + 7 * 278 = 2096 units, or 4192 pixels.
    const int sheetWidth = titleWidth + columnCount * (cellWidth + 4);

    juce::Image sheet(juce::Image::ARGB, sheetWidth * scale, sheetHeight * scale, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff101214));
    // From here on coordinates are panel units, and the widgets are rendered at the background's
    // resolution instead of being enlarged afterwards.
    g.addTransform(juce::AffineTransform::scale(float(scale)));
    g.setFont(getHeeboRegularFont().withHeight(11.0f));
    g.setColour(juce::Colours::white);
    for (int c = 0; c < columnCount; ++c)
        g.drawText(columns[c].title, titleWidth + c * (cellWidth + 4), 0, cellWidth, headerHeight,
                   juce::Justification::centred);

    int y = headerHeight;
    for (size_t i = 0; i < all.size(); ++i) {
        const Family& f = all[i];
        const auto crop = crops[i];
        g.setColour(juce::Colours::white);
        g.setFont(getHeeboRegularFont().withHeight(11.0f));
        g.drawText(f.title, 4, y, titleWidth - 8, crop.getHeight(), juce::Justification::centredLeft);
        for (int c = 0; c < columnCount; ++c) {
            const int x = titleWidth + c * (cellWidth + 4);
            // Restores the clip region at the end of the cell; otherwise each cell would narrow
            // the clip left by the one before and later cells would stay blank.
            juce::Graphics::ScopedSaveState cell(g);
            g.reduceClipRegion(x, y, crop.getWidth(), crop.getHeight());
            g.drawImage(background, x, y, crop.getWidth(), crop.getHeight(), crop.getX() * 2, crop.getY() * 2,
                        crop.getWidth() * 2, crop.getHeight() * 2);

            auto widget = f.make();
            widget->setBounds(f.widget);
            f.set(*widget, columns[c].value, columns[c].enabled);
            // Declared after the widget so that it is destroyed first: the text box is built on
            // the slider, and its formatter keeps a raw pointer into the same object.
            std::unique_ptr<Highlightable<dynamic::SliderTextBox>> box;
            if (auto* s = dynamic_cast<juce::Slider*>(widget.get()); s != nullptr && !f.valueBox.isEmpty()) {
                dynamic::SliderTextBox::Formatter words;
                if (auto* converter = dynamic_cast<IStringValueConverter*>(s))
                    words = [converter](double v, int d) { return converter->valueToString(v, d); };
                // Fewer decimals for wider ranges: a maximum of 20000 shows none, 24 or 180 shows
                // one, and 1 shows two.
                const int decimals = s->getMaximum() > 1000 ? 0 : (s->getMaximum() <= 1 ? 2 : 1);
                box = std::make_unique<Highlightable<dynamic::SliderTextBox>>(*s, decimals, words, boxColour,
                                                                               getHeeboRegularFont(), 14.0f);
                box->setBounds(f.valueBox);
                box->setHighlighted(columns[c].highlighted, highlightColour);
            }
            f.highlight(*widget, columns[c].highlighted);

            const auto paintAt = [&](juce::Component& component) {
                juce::Graphics::ScopedSaveState state(g);
                // The origin moves to the component's place inside the crop. For the gain knob
                // that is 820 - 812 = 8 units from the cell's left edge, and for its text box 894
                // - 812 = 82.
                g.setOrigin(x + component.getX() - crop.getX(), y + component.getY() - crop.getY());
                g.reduceClipRegion(component.getLocalBounds()); // as its parent in the window would
                component.paintEntireComponent(g, false);
            };
            paintAt(*widget);
            if (box != nullptr)
                paintAt(*box);
        }
        y += std::max(crop.getHeight(), 20) + 4;
    }

    const juce::File file = juce::File(HALVOX_PICTURE_DIR).getChildFile("widgets-contact-sheet.png");
    // A FileOutputStream on an existing file appends to it, so the old picture has to go first or
    // the new one would be written behind it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(sheet, out));
}

} // namespace
