#include "plugin/StateText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace halvox {

namespace {

std::uint32_t littleEndianWord(const unsigned char* p)
{
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. Building from bytes also makes the result independent of alignment and of
    // the machine's byte order.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Excludes zero, the surrogates and the values FFFE and FFFF, so a character reference cannot
// bring in what raw text may not contain.
bool isXmlCharacter(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code that isXmlCharacter has accepted. The lead byte carries the top bits and each
// following byte six more: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A cursor over the text that never reads past its end.
class Reader {
public:
    explicit Reader(std::string_view t) : text(t) {}

    bool atEnd() const { return pos >= text.size(); }
    // The zero returned at the end is neither a name start nor a quote, so name and quotedValue
    // fail there without a test of their own.
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    bool startsWith(std::string_view s) const { return text.substr(pos).substr(0, s.size()) == s; }
    // Moves on only after a full match, which keeps pos within the text; substr would throw for a
    // position beyond it.
    bool take(std::string_view s)
    {
        if (!startsWith(s))
            return false;
        pos += s.size();
        return true;
    }
    bool skipSpace()
    {
        const std::size_t from = pos;
        while (!atEnd() && isSpace(text[pos]))
            ++pos;
        return pos != from;
    }
    std::optional<std::string> name()
    {
        if (!isNameStart(peek()))
            return std::nullopt;
        const std::size_t from = pos;
        while (!atEnd() && isNameChar(text[pos]))
            ++pos;
        return std::string(text.substr(from, pos - from));
    }
    // One entity after its '&': the five named ones or a character reference.
    bool entity(std::string& out)
    {
        // The semicolon is part of each name, so "&lt" without one does not match.
        static constexpr struct {
            std::string_view name;
            char value;
        } named[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& n : named)
            if (take(n.name)) {
                out += n.value;
                return true;
            }
        if (!take("#"))
            return false;
        const bool hex = take("x");
        // The digit limit keeps code far below 32-bit overflow: at most 0xFFFFFF in hex or 9999999
        // in decimal. Leading zeros count as digits too.
        const std::size_t maxDigits = hex ? 6 : 7;
        std::uint32_t code = 0;
        std::size_t digits = 0;
        for (; !atEnd() && text[pos] != ';'; ++pos, ++digits) {
            const char c = text[pos];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0 || digits == maxDigits)
                return false;
            // For "&#x41;" this gives 4, then 4 * 16 + 1 = 65, the letter A.
            code = code * (hex ? 16 : 10) + std::uint32_t(d);
        }
        // Also catches "&#;" and text that ends before the semicolon.
        if (digits == 0 || !take(";") || !isXmlCharacter(code))
            return false;
        appendUtf8(out, code);
        return true;
    }
    std::optional<std::string> quotedValue()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return std::nullopt;
        ++pos;
        std::string value;
        while (!atEnd() && text[pos] != quote) {
            const char c = text[pos++];
            if (c == '<')
                return std::nullopt;
            // Replaced text goes straight to value and is not scanned again, so "&amp;lt;" yields
            // the four characters "&lt;".
            if (c == '&') {
                if (!entity(value))
                    return std::nullopt;
            } else {
                value += c;
            }
        }
        // Fails when the text ended before the closing quote.
        if (!take(std::string_view(&quote, 1)))
            return std::nullopt;
        return value;
    }
    // The declaration, when the text starts with one: "<?xml", white space, no markup, "?>".
    bool declaration()
    {
        // An absent declaration counts as success and leaves pos alone. Something like "<?xmlfoo"
        // also passes here, but is refused by the caller, because '?' cannot start a tag name.
        if (!startsWith("<?xml") || text.size() <= pos + 5 || !isSpace(text[pos + 5]))
            return true;
        const std::size_t end = text.find("?>", pos);
        if (end == std::string_view::npos || text.substr(pos + 5, end - pos - 5).find_first_of("<>") != std::string_view::npos)
            return false;
        pos = end + 2;
        return true;
    }

private:
    std::string_view text;
    std::size_t pos = 0;
};

bool hasOnlyTextControls(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and look like control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
}

} // namespace

std::optional<std::string_view> binaryXmlText(const void* data, int size)
{
    // Eight bytes of header must be followed by at least one byte of text, which also keeps size -
    // 8 positive below.
    if (data == nullptr || size <= 8)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (littleEndianWord(bytes) != binaryXmlMagic)
        return std::nullopt;
    const auto declared = static_cast<std::int32_t>(littleEndianWord(bytes + 4));
    if (declared <= 0)
        return std::nullopt;
    // A blob of 20 bytes declaring 100 yields 12. The returned view points into data, so the
    // caller must keep the blob alive while using it.
    const std::size_t length = std::min(std::size_t(size - 8), std::size_t(declared));
    std::string_view text(reinterpret_cast<const char*>(bytes + 8), length);
    return text.substr(0, text.find('\0'));
}

bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0, lowest = 0;
        // The lead byte sets the sequence length and the smallest code that needs it; the smallest
        // code serves to refuse overlong forms, such as C0 80 for zero.
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, lowest = 0x10000;
        } else {
            return false;
        }
        // Must come before the inner loop, which reads length - 1 bytes ahead.
        if (n - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<StateElement> readStateElement(std::string_view text)
{
    // The size test comes first, so an oversized text is refused without being scanned.
    if (text.size() > maxStateTextBytes || !isValidUtf8(text) || !hasOnlyTextControls(text))
        return std::nullopt;
    Reader in(text);
    if (!in.declaration())
        return std::nullopt;
    in.skipSpace();
    if (!in.take("<"))
        return std::nullopt;
    auto tag = in.name();
    if (!tag)
        return std::nullopt;

    StateElement element{*tag, {}};
    for (;;) {
        const bool spaced = in.skipSpace();
        if (in.take("/>"))
            break;
        if (in.take(">")) {
            in.skipSpace();
            // A child or text content fails here, as only white space may precede the end tag. A
            // longer name such as "</ABC>" for tag AB matches as a prefix but then fails at the
            // '>' below.
            if (!in.take("</") || !in.take(element.tag))
                return std::nullopt;
            in.skipSpace();
            if (!in.take(">"))
                return std::nullopt;
            break;
        }
        // White space is required before each attribute but not before the end of the tag, so
        // a="1"b="2" is refused.
        if (!spaced || element.attributes.size() == maxStateAttributes)
            return std::nullopt;
        auto name = in.name();
        if (!name)
            return std::nullopt;
        in.skipSpace();
        if (!in.take("="))
            return std::nullopt;
        in.skipSpace();
        auto value = in.quotedValue();
        if (!value)
            return std::nullopt;
        // The linear search stays small because of the attribute limit: 256 attributes need at
        // most 32640 comparisons.
        const bool duplicate = std::any_of(element.attributes.begin(), element.attributes.end(),
                                           [&name](const StateAttribute& a) { return a.name == *name; });
        if (duplicate)
            return std::nullopt;
        // The moves empty name and value, so the duplicate search has to come first.
        element.attributes.push_back({std::move(*name), std::move(*value)});
    }
    in.skipSpace();
    if (!in.atEnd())
        return std::nullopt;
    return element;
}

namespace {

// White space and a sign before a number, as JUCE's conversions skip them.
std::string_view afterSign(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && (isSpace(text[i]) || text[i] == '\v' || text[i] == '\f'))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    text.remove_prefix(i);
    // from_chars accepts a minus itself, so without this "--1" would be read as 1. The empty view
    // makes the callers return 0.
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        return {}; // "+-1" is no number
    return text;
}

} // namespace

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of a number's first significant digit, from its text as std::from_chars
// matched it (digits, an optional point, an optional exponent): tells a number too large
// for a double from one too small. Saturates far beyond either limit.
long long decimalMagnitude(std::string_view number)
{
    constexpr long long limit = 1'000'000'000'000LL;
    long long digitsBeforePoint = 0, zerosAfterPoint = 0;
    bool significant = false, point = false;
    std::size_t i = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            point = true;
        } else if (isDigit(c)) {
            if (c != '0')
                significant = true;
            if (!point && significant)
                digitsBeforePoint = std::min(digitsBeforePoint + 1, limit);
            else if (point && !significant)
                zerosAfterPoint = std::min(zerosAfterPoint + 1, limit);
        } else {
            break;
        }
    }
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negativeExponent = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            ++i;
        for (; i < number.size() && isDigit(number[i]); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), limit);
        if (negativeExponent)
            exponent = -exponent;
    }
    const long long lead = digitsBeforePoint > 0 ? digitsBeforePoint - 1 : -zerosAfterPoint - 1;
    return lead + exponent;
}

} // namespace

double readStateNumber(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = afterSign(text, negative);
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        // std::from_chars says so for the tiny numbers too: those read as zero.
        const std::string_view matched(digits.data(), std::size_t(result.ptr - digits.data()));
        if (decimalMagnitude(matched) < 0)
            return negative ? -0.0 : 0.0;
        return std::numeric_limits<double>::quiet_NaN();
    }
    // "inf" and "infinity" (any case, also with text after them) as std::from_chars takes
    // them: beyond every finite double, like "1e400".
    if (!std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -value : value;
}

long long readStateInteger(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = afterSign(text, negative);
    long long value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::invalid_argument)
        return 0;
    // The sign was removed beforehand, so the smallest long long also arrives here as too large
    // and still comes out right.
    if (result.ec == std::errc::result_out_of_range)
        return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return negative ? -value : value;
}

bool isPlainNumber(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-')
        digits.remove_prefix(1);
    // Keeps out "inf" and "nan", which from_chars would accept, as well as a leading plus or white
    // space.
    if (digits.empty() || !((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.'))
        return false;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end pointer must reach the end of the text: "0x10" stops after the 0 and is refused.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

} // namespace halvox
