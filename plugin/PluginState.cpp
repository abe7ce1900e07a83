#include "plugin/PluginState.h"

#include "formats/IOutputFormat.h"
#include "formats/SpeakerLayouts.h"

#include <algorithm>
#include <cmath>
#include <ios>
#include <locale>
#include <sstream>
#include <string>

namespace halvox {

namespace {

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
    std::size_t trimStart = end, trimEnd = end, exponentTrimStart = end, exponentTrimEnd = end;
    char current = '\0';

    for (std::size_t c = end - 1; c > 0; --c) {
        current = s[c];
        if (current == '0' && c + 1 == trimStart) {
            --trimStart;
        } else if (current == '.') {
            if (trimStart == c + 1 && trimStart != end && s[trimStart] == '0')
                ++trimStart;
            break;
        } else if (current == 'e' || current == 'E') {
            std::size_t next = c + 1;
            if (next != end) {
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
            if (exponentTrimEnd == end)
                exponentTrimStart = c;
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
    if (!std::isfinite(x) || x <= -2147483648.0f || x >= 2147483648.0f)
        return fallback;
    return static_cast<int>(x);
}

// JUCE's XML parser descends once per nesting level, so a forged blob nested deeply enough
// overflows the loading thread's stack. Our state is one element without children: a text
// with more tags than any of ours is not ours and is not handed to the parser.
constexpr int tagLimit = 64;

bool hasFewTags(const void* data, int size)
{
    if (size <= 8)
        return true; // JUCE rejects it by itself
    const auto* bytes = static_cast<const char*>(data);
    const int declared = int(juce::ByteOrder::littleEndianInt(bytes + 4));
    const int length = std::min(size - 8, std::max(0, declared));
    int tags = 0;
    for (int i = 0; i < length; ++i)
        if (bytes[8 + i] == '<' && ++tags > tagLimit)
            return false;
    return true;
}

} // namespace

juce::String formatNormalisedValue(float value)
{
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
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return juce::String(reduceLengthOfFloatString(writeFixed(input, 15, true)));
    if (double(static_cast<int>(input)) == input)
        return juce::String(writeFixed(input, 1, false));
    return juce::String(reduceLengthOfFloatString(writeFixed(input, decimalsFor(magnitude), false)));
}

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

    element->setAttribute(ids.outputMode, formatXmlDouble(double(outputModeValue(genericFormat))));
    if (loaded != nullptr) {
        const auto text = loaded->getStringAttribute(ids.outputMode);
        if (outputFormatOfValue(text.getFloatValue()) == genericFormat)
            element->setAttribute(ids.outputMode, text);
    }

    for (const auto& [parameter, key] : keys) {
        const float v = parameter->getValue();
        juce::String text;
        bool reuse = false;
        if (loaded != nullptr) {
            text = loaded->getStringAttribute(key);
            const float u = text.getFloatValue();
            if (parameter->isDiscrete()) {
                const float step = 1.0f / float(parameter->getNumSteps());
                reuse = std::floor(v / step) == std::floor(u / step);
            } else {
                reuse = v == u;
            }
        }
        element->setAttribute(key, reuse ? text : formatNormalisedValue(v));
    }

    element->setAttribute(ids.xyPadView, static_cast<int>(xyPad.view()));
    element->setAttribute(ids.xyPadZoom, static_cast<int>(xyPad.zoom()));
    return element;
}

std::unique_ptr<juce::XmlElement> parseStateBlob(const StateIdentifiers& ids, const void* data, int size)
{
    if (data == nullptr || size <= 0 || !hasFewTags(data, size))
        return nullptr;
    auto element = juce::AudioProcessor::getXmlFromBinary(data, size);
    if (element == nullptr || !element->hasTagName(ids.tag.toString()))
        return nullptr;
    return element;
}

float loadedNormalisedValue(const juce::XmlElement& state, const ParameterKey& key)
{
    const float fallback = key.parameter->getDefaultValue();
    if (!state.hasAttribute(key.key))
        return fallback;
    // JUCE reads "nan" and "inf" as numbers and its clamps let NaN through.
    const float x = state.getStringAttribute(key.key).getFloatValue();
    return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : fallback;
}

int loadedOutputFormat(const StateIdentifiers& ids, const juce::XmlElement& state)
{
    const int binaural = velk::IOutputFormat::Binaural;
    if (!state.hasAttribute(ids.outputMode.toString()))
        return binaural;
    const double value = state.getDoubleAttribute(ids.outputMode, 0.0);
    if (!(std::abs(value) < 1.0e6)) // not finite, or no format at all; keeps the float cast defined
        return binaural;
    const int format = outputFormatOfValue(static_cast<float>(value));
    return isKnownOutputFormat(format) ? format : binaural;
}

XYPadState loadedXYPadState(const StateIdentifiers& ids, const juce::XmlElement& state, XYPadState current)
{
    const auto read = [&state](const juce::Identifier& name, std::uint32_t now, std::uint32_t count) {
        if (!state.hasAttribute(name.toString()))
            return now;
        const int v = state.getIntAttribute(name, int(now));
        return std::uint32_t(std::clamp(v, 0, int(count) - 1));
    };
    return XYPadState::of(read(ids.xyPadView, current.view(), xyPadViews),
                          read(ids.xyPadZoom, current.zoom(), xyPadZoomSteps));
}

} // namespace halvox
