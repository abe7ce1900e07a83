#include "editor/panel/TextButton.h"

#include "editor/widgets/Fonts.h"

namespace halvox::dynamic::internal {

TextOnlyTextButtonLookAndFeel::TextOnlyTextButtonLookAndFeel()
{
    setColour(juce::TextButton::textColourOffId, juce::Colours::white);
}

void TextOnlyTextButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont(getHeeboRegularFont().withHeight(14.25f));
    g.setColour(findColour(juce::TextButton::textColourOffId));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centredLeft, true);
}

} // namespace halvox::dynamic::internal
