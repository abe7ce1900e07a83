#include "editor/widgets/ComboBoxes.h"
#include "editor/widgets/ConnectionState.h"
#include "editor/widgets/Fonts.h"
#include "editor/widgets/Highlightable.h"
#include "editor/widgets/ToggleButtons.h"

#include "support/Painting.h"
#include "support/RepaintCounter.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace halvox;
using test::paintOf;
using test::sameImages;

const juce::Colour teal(81, 232, 216);

// ImageCache decodes the data once and hands out shared pixels, so the images from here must only
// be read, never drawn into.
juce::Image cachedImage(const char* data, int size) { return juce::ImageCache::getFromMemory(data, size); }

// Counts every pixel with any alpha at all, faint antialiased edges included. A result of 0
// therefore means that nothing visible was drawn on a transparent image.
int opaquePixels(const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y).getAlpha() > 0;
    return n;
}

// A pop-up item drawn by the look, into a transparent image of the item's size.
juce::Image item(juce::LookAndFeel& look, int w, int h, bool separator, bool active, bool highlighted, bool ticked,
                 const juce::String& text)
{
    // Cleared to transparent, so whatever alpha the tests find was put there by the look.
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    // The arguments after the tick say: no submenu, no shortcut text, no icon and no text colour
    // of the item's own. With that last null the look has to use its own colours.
    look.drawPopupMenuItem(g, {0, 0, w, h}, separator, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
    return image;
}

TEST(ComboBoxLookAndFeel, PopupColoursAreTheBoxesOwn)
{
    ComboBox36px box("RoomPreset");
    juce::LookAndFeel& look = box.getLookAndFeel();
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(5, 47, 49));
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId),
              juce::Colour(juce::uint8(164), 194, 206, juce::uint8(191)));
    // The dark field of the panel's boxes (#0d1113 in the art) on the light highlight.
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(13, 17, 19));
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), teal);
    EXPECT_EQ(look.findColour(juce::ComboBox::textColourId), teal);
    EXPECT_EQ(look.findColour(juce::PopupMenu::headerTextColourId), juce::Colours::white);
    // Greyed-out items in the grey of the panel's captions (#9fb0b5 in the art).
    EXPECT_EQ(look.findColour(ComboBoxLookAndFeel::inactiveTextColourId), juce::Colour(159, 176, 181));
    EXPECT_NE(dynamic_cast<juce::LookAndFeel_V3*>(&look), nullptr);
}

TEST(ComboBoxes, CarryTheirFontsAndTakeNoFocus)
{
    ComboBox36px room("RoomPreset");
    const juce::Font roomFont = room.getLookAndFeel().getComboBoxFont(room);
    EXPECT_EQ(room.getName(), "RoomPreset");
    EXPECT_EQ(roomFont.getTypefaceName(), "Lato");
    EXPECT_EQ(roomFont.getTypefaceStyle(), "Medium");
    EXPECT_EQ(roomFont.getHeight(), 14.0f);
    EXPECT_EQ(roomFont.getHorizontalScale(), 1.0f);
    // Extra kerning is a proportion of the font height: 0.075 * 14 adds about 1 pixel after each
    // character.
    EXPECT_FLOAT_EQ(roomFont.getExtraKerningFactor(), 0.075f);
    EXPECT_EQ(room.getLookAndFeel().getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FALSE(room.getWantsKeyboardFocus());

    // A bold font goes in and a font that is not bold must come out. The height comes from the
    // last argument, not from the font passed with it.
    ComboBox24px output("outputComboBox_", getLatoMediumFont().boldened(), 12.5f);
    const juce::Font outputFont = output.getLookAndFeel().getComboBoxFont(output);
    EXPECT_EQ(outputFont.getTypefaceName(), "Lato");
    EXPECT_EQ(outputFont.getHeight(), 12.5f);
    EXPECT_FALSE(outputFont.isBold());
    EXPECT_FLOAT_EQ(outputFont.getExtraKerningFactor(), 0.05f);
    EXPECT_FALSE(output.getWantsKeyboardFocus());
}

TEST(ComboBoxes, ShowOnlyTheirTextAfterHalfTheTickWidth)
{
    ComboBox36px room("RoomPreset");
    room.setBounds(0, 0, 200, 24);
    room.addItem("Hall", 1);
    // The box itself draws nothing.
    juce::Image image(juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g(image);
        room.getLookAndFeel().drawComboBox(g, 200, 24, false, 0, 0, 200, 24, room);
    }
    EXPECT_EQ(opaquePixels(image), 0);

    juce::Label label;
    room.getLookAndFeel().positionComboBoxText(room, label);
    // The label is moved but not narrowed: it runs from x = 18 to x = 218 on a box 200 pixels
    // wide.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(18, 0, 200, 24)); // the 36-pixel tick, halved
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ(label.getFont().getHeight(), 14.0f);

    // The label of the first box is used again, so its offset of 18 must be replaced by half of
    // the 24-pixel tick, 12.
    ComboBox24px output("outputComboBox_", getLatoMediumFont(), 12.5f);
    output.setBounds(0, 0, 150, 20);
    output.getLookAndFeel().positionComboBoxText(output, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(12, 0, 150, 20));
}

// The text label starts half a tick in and so reaches past the box, which clips it: a name
// too long for the field must end inside it, not be cut through a letter at its edge.
TEST(ComboBoxes, LongNamesEndInsideTheField)
{
    // Components cannot be copied and the two box classes take different arguments, so each case
    // holds a function that builds its box.
    struct Case {
        std::function<std::unique_ptr<juce::ComboBox>()> make;
        juce::Rectangle<int> field;
        const char* name;
    };
    // The field sizes repeat those of RoomPreset and outputComboBox_ in the layout table. They are
    // written out here, so a change to the table does not reach this test.
    const Case cases[] = {
        {[] { return std::make_unique<ComboBox36px>("RoomPreset"); }, {0, 0, 192, 24}, "Medium Conference Hall"},
        {[] { return std::make_unique<ComboBox24px>("outputComboBox_", getLatoMediumFont(), 12.5f); }, {0, 0, 114, 18},
         "TOA ambiX (16CH)"},
        {[] { return std::make_unique<ComboBox24px>("outputComboBox_", getLatoMediumFont(), 12.5f); }, {0, 0, 114, 18},
         "7.1.4 Atmos Height Layout (12CH)"},
    };
    for (const auto& c : cases) {
        const auto box = c.make();
        box->setBounds(c.field);
        box->addItem(c.name, 1);
        box->setSelectedId(1, juce::dontSendNotification);
        const juce::Image image = paintOf(*box);
        // Finds the last column with anything drawn in it. The start value of -1 makes a box that
        // paints nothing fail the first check. For the field 192 pixels wide the text must end
        // between columns 97 and 188, for the one of 114 between 58 and 110.
        int rightmost = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                    rightmost = std::max(rightmost, x);
        EXPECT_GT(rightmost, c.field.getWidth() / 2) << c.name; // the text is there
        EXPECT_LT(rightmost, c.field.getWidth() - 3) << c.name; // and ends with a margin
    }
    // A short name is drawn at full width from half a tick plus the label's margin.
    ComboBox36px room("RoomPreset");
    room.setBounds(0, 0, 192, 24);
    room.addItem("Car", 1);
    room.setSelectedId(1, juce::dontSendNotification);
    const juce::Image car = paintOf(room);
    // Starts at the box width, so a box that paints nothing fails the check below.
    int leftmost = 192;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 192; ++x)
            if (car.getPixelAt(x, y).getAlpha() > 0)
                leftmost = std::min(leftmost, x);
    // 18 is half the 36-pixel tick and 5 the left border of a JUCE label. The tolerance covers the
    // blank space in front of the letter and its soft edge.
    EXPECT_NEAR(leftmost, 18 + 5, 2);
}

TEST(ComboBoxLookAndFeel, TickedItemShowsTheChevronAtItsLeftEdgeTwoPixelsUp)
{
    ComboBox36px box("RoomPreset");
    juce::LookAndFeel& look = box.getLookAndFeel();
    const juce::Image tick = cachedImage(BinaryData::ComboBoxTick36px_png, BinaryData::ComboBoxTick36px_pngSize);
    ASSERT_EQ(tick.getWidth(), 36);
    ASSERT_EQ(tick.getHeight(), 48);

    // With no text, a ticked item is the tick at half size at (0, -2), nothing else.
    juce::Image expected(juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g(expected);
        // The 36 x 48 image becomes 18 x 24. Starting at y = -2 it loses its top two rows to the
        // item's edge and leaves the bottom two rows of the item empty.
        g.drawImage(tick, juce::Rectangle<float>(0.0f, -2.0f, 18.0f, 24.0f));
    }
    ASSERT_GT(opaquePixels(expected), 0);
    EXPECT_TRUE(sameImages(item(look, 200, 24, false, true, false, true, {}), expected));
    // Without tick and text nothing is drawn, so an item that is not highlighted has no background
    // of its own and the menu's shows through.
    EXPECT_EQ(opaquePixels(item(look, 200, 24, false, true, false, false, {})), 0);

    // The text starts after the tick: nothing of it left of 18 + 4 pixels.
    const juce::Image text = item(look, 200, 24, false, true, false, false, "Concert Hall");
    // Makes sure the text is there, since the empty strip checked next would also pass on a blank
    // item.
    EXPECT_GT(opaquePixels(text), 20);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(text.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

// A greyed-out item keeps its text readable in grey; its tick fades to 30 %.
TEST(ComboBoxLookAndFeel, InactiveItemsAreGreyWithTheirTickAtThirtyPercent)
{
    ComboBox24px box("outputComboBox_", getLatoMediumFont(), 12.5f);
    juce::LookAndFeel& look = box.getLookAndFeel();
    const juce::Image active = item(look, 200, 20, false, true, false, true, "Binaural");
    const juce::Image inactive = item(look, 200, 20, false, false, false, true, "Binaural");
    const int tickWidth = 12; // the 24-pixel tick at half size
    int tickPixels = 0, textPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
            const int a = active.getPixelAt(x, y).getAlpha();
            const auto p = inactive.getPixelAt(x, y);
            if (x < tickWidth) {
                if (a > 100) {
                    EXPECT_NEAR(p.getAlpha(), 0.3 * a, 2.0) << x << "," << y;
                    ++tickPixels;
                }
            } else if (a == 255) {
                // Full strength, the edges within the renderer's rounding.
                const juce::Colour grey(159, 176, 181);
                EXPECT_GT(p.getAlpha(), 230) << x << "," << y;
                EXPECT_NEAR(p.getRed(), grey.getRed(), 2) << x << "," << y;
                EXPECT_NEAR(p.getGreen(), grey.getGreen(), 2) << x << "," << y;
                EXPECT_NEAR(p.getBlue(), grey.getBlue(), 2) << x << "," << y;
                EXPECT_EQ(active.getPixelAt(x, y), teal) << x << "," << y;
                ++textPixels;
            }
        }
    EXPECT_GT(tickPixels, 10);
    EXPECT_GT(textPixels, 10);
}

TEST(ComboBoxLookAndFeel, HighlightedItemFillsItsArea)
{
    ComboBox36px box("RoomPreset");
    const juce::Image lit = item(box.getLookAndFeel(), 120, 24, false, true, true, false, {});
    // Stored premultiplied, the colour comes back within rounding.
    for (auto [x, y] : {std::pair{3, 3}, {119, 23}, {60, 0}}) {
        const juce::Colour c = lit.getPixelAt(x, y);
        EXPECT_EQ(c.getAlpha(), 191);
        EXPECT_NEAR(c.getRed(), 164, 2);
        EXPECT_NEAR(c.getGreen(), 194, 2);
        EXPECT_NEAR(c.getBlue(), 206, 2);
    }
}

TEST(ComboBoxLookAndFeel, SeparatorIsADarkAndALightRowAcrossTheMiddle)
{
    ComboBox36px box("RoomPreset");
    const juce::Image line = item(box.getLookAndFeel(), 100, 10, true, true, false, false, {});
    // Inset 5 either side; rows 4 (black, alpha 51) and 5 (white, alpha 102).
    EXPECT_EQ(line.getPixelAt(50, 4), juce::Colour(juce::uint8(0), 0, 0, juce::uint8(51)));
    EXPECT_EQ(line.getPixelAt(50, 5), juce::Colour(juce::uint8(255), 255, 255, juce::uint8(102)));
    EXPECT_EQ(line.getPixelAt(5, 4).getAlpha(), 51);
    EXPECT_EQ(line.getPixelAt(4, 4).getAlpha(), 0);
    EXPECT_EQ(line.getPixelAt(95, 4).getAlpha(), 0);
    // The inset leaves columns 5 to 94, which is 90 pixels in each of two rows. The total of 180
    // shows that nothing else is drawn, although the item is passed as active.
    EXPECT_EQ(opaquePixels(line), 2 * 90);
}

TEST(ComboBoxLookAndFeel, IdealItemSizes)
{
    ComboBox36px box("RoomPreset"); // 14-pixel font
    juce::LookAndFeel& look = box.getLookAndFeel();
    int w = 0, h = 0;
    // A separator takes half the standard item height, 24 / 2 = 12. With a height of 0, meaning
    // none given, it falls back to 10.
    look.getIdealPopupMenuItemSize({}, true, 24, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 12);
    look.getIdealPopupMenuItemSize({}, true, 0, w, h);
    EXPECT_EQ(h, 10);

    const juce::Font font = look.getPopupMenuFont();
    look.getIdealPopupMenuItemSize("Hall", false, 0, w, h);
    // Without a standard height the row follows the font: 14 * 1.3 = 18.2, rounded to 18, less 4
    // gives 14. The width is the text plus twice that result, so the height has to be settled
    // first.
    EXPECT_EQ(h, juce::roundToInt(14.0f * 1.3f) - 4);
    EXPECT_EQ(w, font.getStringWidth("Hall") + 2 * h);
    look.getIdealPopupMenuItemSize("Hall", false, 13, w, h); // 13 / 1.3 = 10-pixel text
    EXPECT_EQ(h, 9);
    EXPECT_EQ(w, font.withHeight(10.0f).getStringWidth("Hall") + 18);
    // 30 / 1.3 is about 23, more than the font's 14, so the text is not enlarged. The height is 30
    // - 4 = 26 and the padding 2 * 26 = 52.
    look.getIdealPopupMenuItemSize("Hall", false, 30, w, h); // the font fits: it stays
    EXPECT_EQ(h, 26);
    EXPECT_EQ(w, font.getStringWidth("Hall") + 52);
}

TEST(ConnectionState, LightsItsImageOnlyWhileConnectedAndRepaintsOnlyOnAChange)
{
    ConnectionState light;
    light.setBounds(0, 0, 80, 30);
    light.setVisible(true);
    EXPECT_FALSE(light.getWantsKeyboardFocus());
    // Attached after the bounds and visibility are set: JUCE passes on repaints only for a visible
    // component with a size, and those two calls would otherwise be counted too.
    auto& counter = test::RepaintCounter::attachTo(light);

    EXPECT_EQ(opaquePixels(paintOf(light)), 0);
    // A new light is already off, so this changes nothing and must not repaint.
    light.setConnected(false);
    EXPECT_EQ(counter.count(), 0);
    light.setConnected(true);
    EXPECT_EQ(counter.count(), 1);
    light.setConnected(true);
    EXPECT_EQ(counter.count(), 1);

    const juce::Image image = cachedImage(BinaryData::buttonD_Pomrel_light_png, BinaryData::buttonD_Pomrel_light_pngSize);
    ASSERT_EQ(image.getWidth(), 144);
    ASSERT_EQ(image.getHeight(), 48);
    juce::Image expected(juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g(expected);
        // The light is larger than half the image, 80 x 30 against 72 x 24. This shows that the
        // picture stays at the top left at its own size and is not stretched to the bounds.
        g.drawImage(image, juce::Rectangle<float>(0.0f, 0.0f, 72.0f, 24.0f));
    }
    EXPECT_TRUE(sameImages(paintOf(light), expected));

    light.setConnected(false);
    EXPECT_EQ(counter.count(), 2);
    EXPECT_EQ(opaquePixels(paintOf(light)), 0);
}

// Takes the embedded image and its size in pixels; the widget gets half of that, so 72 x 36 makes
// a switch of 36 x 18. The toggle is wrapped in Highlightable without a highlight being set, so
// the comparison also shows that the wrapper adds nothing to the picture.
template <typename Toggle>
void expectToggleShowsItsImageOnlyWhileOnAndEnabled(const char* data, int size, int w, int h)
{
    Highlightable<Toggle> toggle("toggle");
    EXPECT_EQ(toggle.getName(), "toggle");
    EXPECT_TRUE(toggle.getButtonText().isEmpty());
    EXPECT_FALSE(toggle.getWantsKeyboardFocus());
    toggle.setBounds(0, 0, w / 2, h / 2);

    const juce::Image on = cachedImage(data, size);
    ASSERT_EQ(on.getWidth(), w);
    ASSERT_EQ(on.getHeight(), h);
    juce::Image expected(juce::Image::ARGB, w / 2, h / 2, true);
    {
        juce::Graphics g(expected);
        g.drawImage(on, expected.getBounds().toFloat());
    }
    // Without this an empty image would match a toggle that never draws.
    ASSERT_GT(opaquePixels(expected), 0);

    EXPECT_EQ(opaquePixels(paintOf(toggle)), 0);
    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(sameImages(paintOf(toggle), expected));
    // The toggle is still on here; being disabled alone must hide the image.
    toggle.setEnabled(false);
    EXPECT_EQ(opaquePixels(paintOf(toggle)), 0);
    toggle.setEnabled(true);

    // Every instance of a class shares one look.
    Toggle other("other");
    // One of the two is wrapped and the other is not, so the wrapper brings no look of its own. A
    // change made to this look would show on both.
    EXPECT_EQ(&other.getLookAndFeel(), &toggle.getLookAndFeel());
}

TEST(ToggleButton, ShowsItsOnImageOnlyWhileOnAndEnabled)
{
    expectToggleShowsItsImageOnlyWhileOnAndEnabled<ToggleButton>(BinaryData::buttonA_on_png, BinaryData::buttonA_on_pngSize, 36,
                                                                 36);
}

TEST(ToggleSwitch, ShowsItsOnImageOnlyWhileOnAndEnabled)
{
    expectToggleShowsItsImageOnlyWhileOnAndEnabled<ToggleSwitch>(BinaryData::buttonB_on_png, BinaryData::buttonB_on_pngSize, 72,
                                                                 36);
}

} // namespace
