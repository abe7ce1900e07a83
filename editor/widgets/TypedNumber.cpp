#include "editor/widgets/TypedNumber.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace halvox {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<double> readTypedNumber(const juce::String& text, double minimum, double maximum)
{
    const juce::String trimmed = text.trim();
    if (trimmed.equalsIgnoreCase("-inf"))
        return minimum;

    // The number ends at the first character that cannot continue it, a second point among them.
    const char* p = trimmed.toRawUTF8();
    std::string number;
    if (*p == '-' || *p == '+')
        number += *p++;
    bool point = false;
    int digits = 0;
    for (;; ++p) {
        if (isDigit(*p)) {
            number += *p;
            ++digits;
        } else if ((*p == '.' || *p == ',') && !point) {
            number += '.'; // a comma is the decimal separator of many users
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E') {
        std::string exponent = "e";
        const char* q = p + 1;
        if (*q == '-' || *q == '+')
            exponent += *q++;
        int exponentDigits = 0;
        for (; isDigit(*q); ++q, ++exponentDigits)
            exponent += *q;
        if (exponentDigits > 0)
            number += exponent;
    }
    // JUCE reads numbers the same in every locale.
    const double value = juce::String(number).getDoubleValue();
    if (std::isnan(value))
        return std::nullopt;
    return std::clamp(value, minimum, maximum);
}

} // namespace halvox
