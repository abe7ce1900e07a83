#include "editor/panel/TextButton.h"

#include "editor/widgets/Fonts.h"

namespace halvox::dynamic::internal {

TextOnlyTextButtonLookAndFeel::TextOnlyTextButtonLookAndFeel()
{
    setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    // The panel's button has no text: V4's default pill would stand out as an empty grey
    // box in the footer, so its fill and outline are clear.
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}

void TextOnlyTextButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont(getHeeboRegularFont().withHeight(14.25f));
    g.setColour(findColour(juce::TextButton::textColourOffId));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centredLeft, true);
}

} // namespace halvox::dynamic::internal
