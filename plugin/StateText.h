#pragma once

// The saved state as outside input: a project file can hold any bytes. Nothing here uses
// JUCE, whose XML and number parsers are not safe on hostile text; what passes these checks
// is plain enough for anything.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvox {

// JUCE's binary XML framing: a magic word, the text's length, the text, a zero byte.
inline constexpr std::uint32_t binaryXmlMagic = 0x21324356;

// Bounds far beyond our own state (about 1.5 KB, 38 attributes).
inline constexpr std::size_t maxStateTextBytes = 64 * 1024;
inline constexpr std::size_t maxStateAttributes = 256;

// The text of a binary XML blob: the declared length, held to the blob, up to the first zero
// byte (where JUCE's own reading ends as well). Nothing for a blob that is not of that form.
std::optional<std::string_view> binaryXmlText(const void* data, int size);

struct StateAttribute {
    std::string name;
    std::string value; // entities replaced, UTF-8
};

struct StateElement {
    std::string tag;
    std::vector<StateAttribute> attributes;
};

// The element of a state text when the text is exactly one element with attributes and
// nothing else, as the plug-in writes it:
//   [<?xml ...?>] <TAG name="value" .../>   (or <TAG ...></TAG>)
// The text must be valid UTF-8 without control characters other than tab, line feed and
// carriage return, at most maxStateTextBytes long. Refused: children, text content,
// comments, processing instructions and DOCTYPE after the declaration, CDATA, unknown or
// malformed entities, duplicate or non-ASCII names, more than maxStateAttributes attributes.
std::optional<StateElement> readStateElement(std::string_view text);

bool isValidUtf8(std::string_view text);

// Numbers of a state, read the same way for every input and independently of the locale.
// A number at the start of the text after white space and an optional sign, as JUCE reads
// it ("0.5abc" is 0.5); 0 where the text starts with no number; NaN where the number is
// beyond a double's range, "inf" and "nan" spelled out included (the caller then takes its
// default); 0 where it is too small for a double ("1e-400"). Never infinite.
double readStateNumber(std::string_view text);
// The same for whole numbers; digits after a decimal point are dropped, beyond the range of
// long long the value saturates.
long long readStateInteger(std::string_view text);
// Whether the whole text is one finite decimal number (digits, at most one point, an
// optional exponent, an optional leading minus), nothing before or after it.
bool isPlainNumber(std::string_view text);

} // namespace halvox
