#include "editor/widgets/ValueText.h"

#include "editor/widgets/Palette.h"

namespace halvox {

void dressValueText(juce::Label& label, juce::Colour value)
{
    label.setColour(juce::Label::textColourId, value);
    label.setColour(juce::Label::textWhenEditingColourId, value);
    // The label hands its explicit colours to the editor it opens.
    label.setColour(juce::TextEditor::highlightColourId, value);
    label.setColour(juce::TextEditor::highlightedTextColourId, palette::field());
    // A caret of another colour would cover the first selected character.
    label.setColour(juce::CaretComponent::caretColourId, value);
    enableValueText(label, label.isEnabled());
}

void enableValueText(juce::Label& label, bool enabled)
{
    label.setEnabled(enabled);
    // White at the half opacity of a disabled label is a neutral grey; the value colour is
    // kept as the colour of the text while typing.
    label.setColour(juce::Label::textColourId,
                    enabled ? label.findColour(juce::Label::textWhenEditingColourId) : juce::Colours::white);
}

} // namespace halvox
