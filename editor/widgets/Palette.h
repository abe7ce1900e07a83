#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvox::palette {

// Colours of the panel's art (resources/art) that the widgets draw text with or on.

// The dark field under the value boxes and in the combo boxes.
inline juce::Colour field() { return juce::Colour(13, 17, 19); }
// The grey of the panel's captions.
inline juce::Colour caption() { return juce::Colour(159, 176, 181); }

} // namespace halvox::palette
