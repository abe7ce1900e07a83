#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// The colours of an editable value text (the slider value boxes, the pad's coordinates):
// the value in its colour, also while it is typed; the selection a block of that colour
// with the selected characters in the dark field colour, so that they stay readable.
void dressValueText(juce::Label& label, juce::Colour value);

// Enables or disables a dressed value text. A disabled one reads in a neutral grey: the
// label draws its text at half opacity then, and the value colour at half opacity is too
// faint on the dark panel.
void enableValueText(juce::Label& label, bool enabled);

} // namespace halvox
