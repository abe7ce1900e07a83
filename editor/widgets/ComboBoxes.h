#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvox {

// Combo boxes that show only their text over the panel; the pop-up marks the chosen item
// with a chevron image.
class ComboBoxLookAndFeel : public juce::LookAndFeel_V3 {
public:
    // The text of a pop-up item that cannot be chosen (JUCE has no colour for it).
    static constexpr int inactiveTextColourId = 0x48560001;

    ComboBoxLookAndFeel(juce::Image tickImage, juce::Font font);

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

private:
    juce::Image tick;
    juce::Font font;
};

// Owns its look-and-feel, which it detaches before deleting.
class StyledComboBox : public juce::ComboBox {
public:
    ~StyledComboBox() override;

protected:
    StyledComboBox(const juce::String& name, juce::Image tickImage, juce::Font font);

private:
    std::unique_ptr<ComboBoxLookAndFeel> lookAndFeel;
};

// The output-format box: the caller's font at the given height.
class ComboBox24px : public StyledComboBox {
public:
    ComboBox24px(const juce::String& name, const juce::Font& font, float height);
};

// The room box, in Lato Medium.
class ComboBox36px : public StyledComboBox {
public:
    explicit ComboBox36px(const juce::String& name);
};

} // namespace halvox
