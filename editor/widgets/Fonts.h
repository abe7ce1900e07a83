#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvox {

// The embedded fonts. Each typeface is built once, on first use (from any thread), and kept
// until the module unloads; every call returns a new Font on it at JUCE's default height.
juce::Font getLatoMediumFont();
juce::Font getHeeboLightFont();
juce::Font getHeeboRegularFont();

} // namespace halvox
