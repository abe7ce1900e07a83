/*
 * Converts between the plug-in's values and the XML element of its saved state. Saving goes
 * through createStateElement, which formats each value as text but prefers the text of the last
 * loaded state where that still stands for the current value. Loading first turns the blob into an
 * element with parseStateBlob, then the loaded functions take single values out of it and bring
 * them into range. Both directions share the text-to-value helpers, because the decision to reuse
 * a text depends on what loading it would give. Nothing is kept between calls.
 */
#include "plugin/PluginState.h"

#include "plugin/StateText.h"

#include "formats/IOutputFormat.h"
#include "formats/SpeakerLayouts.h"

#include <algorithm>
#include <cmath>
#include <ios>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace halvox {

namespace {

// A new stream takes the global C++ locale, which a host may have changed to one with a decimal
// comma; the classic locale keeps the point.
std::ostringstream classicStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

std::string writeFixed(double v, int decimals, bool scientific)
{
    auto out = classicStream();
    out.setf(scientific ? std::ios_base::scientific : std::ios_base::fixed);
    out.precision(decimals);
    out << v;
    return out.str();
}

// Drops the zeros JUCE drops from a number text: trailing decimals (keeping one) and the
// padding of an exponent.
std::string reduceLengthOfFloatString(const std::string& s)
{
    const std::size_t end = s.size();
    if (end == 0)
        return s;
    // The scan runs from the right and marks two ranges to cut: the trailing zeros of the
    // decimals, and the plus sign and leading zeros of the exponent. "1.500000000000000e+06" loses
    // both and becomes "1.5e6"; "0.5000" becomes "0.5".
    std::size_t trimStart = end, trimEnd = end, exponentTrimStart = end, exponentTrimEnd = end;
    char current = '\0';

    for (std::size_t c = end - 1; c > 0; --c) {
        current = s[c];
        if (current == '0' && c + 1 == trimStart) {
            --trimStart;
        } else if (current == '.') {
            // When every decimal is zero the first one is kept, so "2.000" ends as "2.0" and not
            // as "2.".
            if (trimStart == c + 1 && trimStart != end && s[trimStart] == '0')
                ++trimStart;
            break;
        } else if (current == 'e' || current == 'E') {
            std::size_t next = c + 1;
            if (next != end) {
                // A minus sign stays in front of the cut, whereas a plus sign falls inside it:
                // "e-06" becomes "e-6".
                if (s[next] == '-')
                    ++next;
                exponentTrimStart = next;
                if (next != end && s[next] == '+')
                    ++next;
                exponentTrimEnd = next;
            }
            while (next != end) {
                if (s[next++] != '0')
                    break;
                exponentTrimEnd = next;
            }
            // An exponent of nothing but zeros goes together with its letter. Zero takes this
            // path, as "0.000000000000000e+00" becomes "0.0".
            if (exponentTrimEnd == end)
                exponentTrimStart = c;
            // The decimals end at the letter, so the search for their zeros starts anew here.
            // Zeros already passed, such as the last one of "e+10", belong to the exponent and
            // must stay.
            trimStart = c;
            trimEnd = trimStart;
        }
    }

    const auto part = [&s](std::size_t from, std::size_t to) { return s.substr(from, to - from); };
    if ((trimStart != trimEnd && current == '.') || exponentTrimStart != exponentTrimEnd) {
        if (trimStart == trimEnd)
            return part(0, exponentTrimStart) + part(exponentTrimEnd, end);
        if (exponentTrimStart == exponentTrimEnd)
            return part(0, trimStart) + part(trimEnd, end);
        if (trimEnd == exponentTrimStart)
            return part(0, trimStart) + part(exponentTrimEnd, end);
        return part(0, trimStart) + part(trimEnd, exponentTrimStart) + part(exponentTrimEnd, end);
    }
    return s;
}

// Chooses the decimals so that 16 significant digits result: 0.5 gets 16, 5 gets 15 and 500 gets
// 13. The caller passes only magnitudes between 1.0e-5 and 1.0e6.
int decimalsFor(double magnitude)
{
    if (magnitude < 1.0) {
        if (magnitude >= 1.0e-3) {
            if (magnitude >= 1.0e-1)
                return 16;
            if (magnitude >= 1.0e-2)
                return 17;
            return 18;
        }
        return magnitude >= 1.0e-4 ? 19 : 20;
    }
    if (magnitude < 1.0e3) {
        if (magnitude < 1.0e1)
            return 15;
        if (magnitude < 1.0e2)
            return 14;
        return 13;
    }
    if (magnitude < 1.0e4)
        return 12;
    if (magnitude < 1.0e5)
        return 11;
    return 10;
}

// int(x), or fallback where x is no int.
int truncatedOr(float x, int fallback)
{
    // The upper bound is 2 to the power 31, since the largest int has no exact float. Converting a
    // float outside int's range is undefined, hence the test before the cast.
    if (!std::isfinite(x) || x <= -2147483648.0f || x >= 2147483648.0f)
        return fallback;
    return static_cast<int>(x);
}

std::string utf8Of(const juce::String& text) { return text.toStdString(); }

// The normalised value a text loads as: what setStateInformation hands the parameter.
float normalisedOfText(const juce::String& text, float fallback)
{
    const double x = readStateNumber(utf8Of(text));
    // Beyond float's range, not finite: the default (JUCE's clamps let NaN through).
    if (!(std::abs(x) <= double(std::numeric_limits<float>::max())))
        return fallback;
    return std::clamp(static_cast<float>(x), 0.0f, 1.0f);
}

// The value a parameter holds once the text is loaded into it: the host parameter's own
// round trip through its range, which is not always the identity.
float valueAfterLoading(const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return parameter.convertTo0to1(parameter.convertFrom0to1(normalisedOfText(text, parameter.getDefaultValue())));
}

int formatOfText(const juce::String& text)
{
    const int binaural = velk::IOutputFormat::Binaural;
    const double value = readStateNumber(utf8Of(text));
    if (!(std::abs(value) < 1.0e6)) // not finite, or no format at all; keeps the float cast defined
        return binaural;
    const int format = outputFormatOfValue(static_cast<float>(value));
    return isKnownOutputFormat(format) ? format : binaural;
}

} // namespace

juce::String formatNormalisedValue(float value)
{
    // With 20 digits a float's value survives being read back, and default notation adds no
    // padding: 0.5 gives "0.5" and 1 gives "1".
    auto out = classicStream();
    out.precision(20);
    out << value;
    return juce::String(out.str());
}

juce::String formatXmlDouble(double input)
{
    if (!std::isfinite(input)) {
        auto out = classicStream();
        out << input;
        return juce::String(out.str());
    }
    const double magnitude = std::abs(input);
    // Zero also lands here, because its magnitude is below the lower limit. The upper limit keeps
    // the int cast further down in range.
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return juce::String(reduceLengthOfFloatString(writeFixed(input, 15, true)));
    // Whole numbers get exactly one decimal, so 3 gives "3.0" and needs no trimming.
    if (double(static_cast<int>(input)) == input)
        return juce::String(writeFixed(input, 1, false));
    return juce::String(reduceLengthOfFloatString(writeFixed(input, decimalsFor(magnitude), false)));
}

// The added 0.4 keeps float rounding from pushing the product below the whole number on the way
// back: 21 is stored as about 0.214, which times 100 is about 21.4 and truncates to 21.
float outputModeValue(int format) { return (float(format) + 0.4f) / 100.0f; }

int outputFormatOfValue(float value) { return truncatedOr(value * 100.0f, -1); }

bool isKnownOutputFormat(int format)
{
    using F = velk::IOutputFormat;
    switch (format) {
    case F::Binaural:
    case F::Ambix1:
    case F::Ambix2:
    case F::Ambix3:
    case F::Fuma1:
    case F::Fuma2:
    case F::Fuma3:
    case F::Stereo: return true;
    default: return velk::isSpeakerLayoutFormat(format);
    }
}

std::unique_ptr<juce::XmlElement> createStateElement(const StateIdentifiers& ids, const std::vector<ParameterKey>& keys,
                                                     int genericFormat, XYPadState xyPad,
                                                     const juce::XmlElement* loaded)
{
    auto element = std::make_unique<juce::XmlElement>(ids.tag);

    // A loaded text is written back only when it is a plain number that loads as the value
    // held now: a project saved by the plug-in then reloads into the same bytes.
    element->setAttribute(ids.outputMode, formatXmlDouble(double(outputModeValue(genericFormat))));
    // The fresh text set above stays unless the loaded one passes; setting the attribute again
    // replaces its value.
    if (loaded != nullptr) {
        const auto text = loaded->getStringAttribute(ids.outputMode);
        if (isPlainNumber(utf8Of(text)) && formatOfText(text) == genericFormat)
            element->setAttribute(ids.outputMode, text);
    }

    for (const auto& [parameter, key] : keys) {
        const float v = parameter->getValue();
        juce::String text;
        bool reuse = false;
        if (loaded != nullptr) {
            text = loaded->getStringAttribute(key);
            // The comparison is exact on purpose: a tolerance would write back an old text for a
            // value that has moved slightly.
            reuse = isPlainNumber(utf8Of(text)) && valueAfterLoading(*parameter, text) == v;
            if (reuse && parameter->isDiscrete()) {
                // A discrete value also keeps its step, as in the text.
                const float u = normalisedOfText(text, v);
                const float step = 1.0f / float(parameter->getNumSteps());
                // With two steps, a text of 0.7 that the range snaps to 1 falls in step 1 while
                // the held value falls in step 2, so the value is written anew.
                reuse = std::floor(v / step) == std::floor(u / step);
            }
        }
        element->setAttribute(key, reuse ? text : formatNormalisedValue(v));
    }

    element->setAttribute(ids.xyPadView, static_cast<int>(xyPad.view()));
    element->setAttribute(ids.xyPadZoom, static_cast<int>(xyPad.zoom()));
    return element;
}

// Returns null on a bad frame, an unreadable element or a foreign tag, and builds the element only
// after all three checks.
std::unique_ptr<juce::XmlElement> parseStateBlob(const StateIdentifiers& ids, const void* data, int size)
{
    // The text is checked and read here; JUCE's XML parser never sees it.
    const auto text = binaryXmlText(data, size);
    if (!text)
        return nullptr;
    const auto read = readStateElement(*text);
    if (!read || read->tag != ids.tag.toString().toStdString())
        return nullptr;
    auto element = std::make_unique<juce::XmlElement>(ids.tag);
    // Names and values are passed with their byte lengths, so the conversion does not depend on a
    // terminating zero.
    for (const auto& attribute : read->attributes)
        element->setAttribute(juce::Identifier(juce::String::fromUTF8(attribute.name.data(), int(attribute.name.size()))),
                              juce::String::fromUTF8(attribute.value.data(), int(attribute.value.size())));
    return element;
}

float loadedNormalisedValue(const juce::XmlElement& state, const ParameterKey& key)
{
    const float fallback = key.parameter->getDefaultValue();
    // A missing attribute is told apart from a present one here, before any text is parsed.
    if (!state.hasAttribute(key.key))
        return fallback;
    return normalisedOfText(state.getStringAttribute(key.key), fallback);
}

int loadedOutputFormat(const StateIdentifiers& ids, const juce::XmlElement& state)
{
    if (!state.hasAttribute(ids.outputMode.toString()))
        return velk::IOutputFormat::Binaural;
    return formatOfText(state.getStringAttribute(ids.outputMode));
}

XYPadState loadedXYPadState(const StateIdentifiers& ids, const juce::XmlElement& state, XYPadState current)
{
    // The highest index is count minus one: a saved zoom of 9 becomes 4 and a negative one becomes
    // 0. Clamping happens in long long, before the narrowing to 32 unsigned bits could wrap a
    // negative number.
    const auto read = [&state](const juce::Identifier& name, std::uint32_t now, std::uint32_t count) {
        if (!state.hasAttribute(name.toString()))
            return now;
        const long long v = readStateInteger(utf8Of(state.getStringAttribute(name)));
        return std::uint32_t(std::clamp(v, 0LL, static_cast<long long>(count) - 1));
    };
    return XYPadState::of(read(ids.xyPadView, current.view(), xyPadViews),
                          read(ids.xyPadZoom, current.zoom(), xyPadZoomSteps));
}

} // namespace halvox
