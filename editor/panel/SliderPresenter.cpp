/*
 * Supplies the colour and font that SliderPresenter hands to its value box.
 */
#include "editor/panel/SliderPresenter.h"

#include "editor/widgets/Fonts.h"

namespace halvox {

juce::Colour sliderTextBoxColour() { return juce::Colour(80, 232, 216); }
juce::Font sliderTextBoxFont() { return getHeeboRegularFont(); }

} // namespace halvox
