#include "editor/widgets/Fonts.h"

#include <BinaryData.h>

namespace halvox {

// Function-local statics: their first construction is thread-safe, and the typeface needs
// the JUCE GUI initialised, which it is by the time anything asks for a font.
juce::Font getLatoMediumFont()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor(BinaryData::LatoMedium_ttf, BinaryData::LatoMedium_ttfSize);
    return juce::Font(typeface);
}

juce::Font getHeeboLightFont()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor(BinaryData::HeeboLight_ttf, BinaryData::HeeboLight_ttfSize);
    return juce::Font(typeface);
}

juce::Font getHeeboRegularFont()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor(BinaryData::HeeboRegular_ttf, BinaryData::HeeboRegular_ttfSize);
    return juce::Font(typeface);
}

} // namespace halvox
