#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace halvox {

// What a text typed into a value box means for a range: "-inf" (any case) is the minimum;
// otherwise the leading number (sign, digits with one decimal point or comma, an exponent),
// limited to the range; nothing when the text holds no number. The same for every box, so
// that a typed "4,5" is 4.5 wherever it is typed.
std::optional<double> readTypedNumber(const juce::String& text, double minimum, double maximum);

} // namespace halvox
