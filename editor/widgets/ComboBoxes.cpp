#include "editor/widgets/ComboBoxes.h"

#include "editor/widgets/Fonts.h"
#include "editor/widgets/Palette.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace halvox {

ComboBoxLookAndFeel::ComboBoxLookAndFeel(juce::Image tickImage, juce::Font f) : tick(std::move(tickImage)), font(f)
{
    const juce::Colour text(81, 232, 216);
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(5, 47, 49));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(juce::uint8(164), 194, 206, juce::uint8(191)));
    // The teal text hardly stands out on the light highlight; the dark field colour does.
    setColour(juce::PopupMenu::highlightedTextColourId, palette::field());
    setColour(juce::PopupMenu::textColourId, text);
    // Greyed out in the panel's caption grey: the teal at a low opacity could not be read.
    setColour(inactiveTextColourId, palette::caption());
    setColour(juce::ComboBox::textColourId, text);
    setColour(juce::PopupMenu::headerTextColourId, juce::Colours::white);
}

// The box itself is part of the panel art: only its text is drawn.
void ComboBoxLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font ComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&) { return font; }

juce::Font ComboBoxLookAndFeel::getPopupMenuFont() { return font; }

void ComboBoxLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(tick.getWidth() / 2, 0, box.getWidth(), box.getHeight());
    // The label reaches past the box's right edge by that half tick, where the box clips it.
    // Its text ends that much earlier, so a long name is squeezed or shortened to fit the
    // field instead of being cut through a letter.
    label.setBorderSize(juce::BorderSize<int>(1, 5, 1, 5 + tick.getWidth() / 2));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setFont(getComboBoxFont(box));
}

void ComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool,
                                            const juce::String& text, const juce::String&, const juce::Drawable*,
                                            const juce::Colour*)
{
    if (isSeparator) {
        auto r = area.reduced(5, 0);
        r.removeFromTop(std::clamp(r.getHeight() / 2 - 1, 0, r.getHeight()));
        g.setColour(juce::Colours::black.withAlpha(juce::uint8(51)));
        g.fillRect(r.removeFromTop(1));
        g.setColour(juce::Colours::white.withAlpha(juce::uint8(102)));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    juce::Colour colour = findColour(isActive ? juce::PopupMenu::textColourId : inactiveTextColourId);
    if (isHighlighted) {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(area);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    g.setFont(font);

    if (isTicked) {
        // The image is drawn at the opacity of the current colour.
        g.setOpacity(isActive ? 1.0f : 0.3f);
        g.drawImage(tick, juce::Rectangle<float>(float(area.getX()), float(area.getY() - 2), float(tick.getWidth() / 2),
                                                  float(tick.getHeight() / 2)));
    }

    g.setColour(colour);
    const int inset = tick.getWidth() / 2 + 4;
    const juce::Rectangle<int> textArea(area.getX() + inset, area.getY(), std::max(0, area.getWidth() - 2 * inset),
                                        area.getHeight());
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont(font);
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    g.drawFittedText(sectionName, area.reduced(tick.getWidth() / 2, 0), juce::Justification::centredLeft, 1);
}

void ComboBoxLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator) {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }
    // A copy, because shrinking it to fit must not alter the font used for drawing. A standard
    // height of 26 caps the font at 20 and yields a row of 22; without a standard height, a font
    // of 14 gives 18, then a row of 14. The width adds two row heights to the text, to leave room
    // for the insets.
    juce::Font f = font;
    int height = 0;
    if (standardMenuItemHeight > 0) {
        if (f.getHeight() > float(standardMenuItemHeight) / 1.3f)
            f.setHeight(float(standardMenuItemHeight) / 1.3f);
        height = standardMenuItemHeight;
    } else {
        height = juce::roundToInt(f.getHeight() * 1.3f);
    }
    idealHeight = height - 4;
    idealWidth = f.getStringWidth(text) + idealHeight * 2;
}

StyledComboBox::StyledComboBox(const juce::String& name, juce::Image tickImage, juce::Font font)
    : juce::ComboBox(name), lookAndFeel(std::make_unique<ComboBoxLookAndFeel>(std::move(tickImage), font))
{
    setWantsKeyboardFocus(false);
    setLookAndFeel(lookAndFeel.get());
}

StyledComboBox::~StyledComboBox()
{
    // The base class destructor runs after this object's members are gone, so the box must let go
    // of the look while it still exists.
    setLookAndFeel(nullptr);
    lookAndFeel.reset();
}

// Only the typeface of the caller's font carries over; style, height, horizontal scale and kerning
// are all replaced here.
ComboBox24px::ComboBox24px(const juce::String& name, const juce::Font& font, float height)
    : StyledComboBox(name,
                     juce::ImageCache::getFromMemory(BinaryData::ComboBoxTick24px_png, BinaryData::ComboBoxTick24px_pngSize),
                     font.withStyle(juce::Font::plain).withHeight(height).withHorizontalScale(1.0f).withExtraKerningFactor(0.05f))
{
}

ComboBox36px::ComboBox36px(const juce::String& name)
    : StyledComboBox(name,
                     juce::ImageCache::getFromMemory(BinaryData::ComboBoxTick36px_png, BinaryData::ComboBoxTick36px_pngSize),
                     getLatoMediumFont().withStyle(juce::Font::plain).withHeight(14.0f).withHorizontalScale(1.0f).withExtraKerningFactor(0.075f))
{
}

} // namespace halvox
