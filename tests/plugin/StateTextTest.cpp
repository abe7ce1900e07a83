#include "plugin/StateText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using halvox::readStateElement;

// What the plug-in writes for a new instance (shortened), and what JUCE's writer makes of
// texts that need escaping.
const std::string ourText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <HALVOXPLUGINSTATE OutputMode=\"0.02400000020861626\" "
                            "Azimuth=\"0.5\" xyPadView=\"0\" xyPadZoom=\"2\"/>";

TEST(StateText, ReadsTheElementAsJuceWritesIt)
{
    juce::XmlElement written("HALVOXPLUGINSTATE");
    // The float is widened to a double before it is written, so the text carries digits such as
    // 0.02400000020861626 rather than 0.024.
    written.setAttribute("OutputMode", 0.024f);
    written.setAttribute("Plain", "0.5");
    written.setAttribute("Escaped", "a<b>&\"c\" 'd'\n\r\tend");
    written.setAttribute("Accented", juce::String::fromUTF8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e"));
    const auto text = written.toString(juce::XmlElement::TextFormat().singleLine()).toStdString();

    const auto read = readStateElement(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(read->tag, "HALVOXPLUGINSTATE");
    // Stops the test on a mismatch, because the loop below indexes the read attributes by the
    // written count.
    ASSERT_EQ(read->attributes.size(), std::size_t(written.getNumAttributes()));
    for (int i = 0; i < written.getNumAttributes(); ++i) {
        EXPECT_EQ(read->attributes[std::size_t(i)].name, written.getAttributeName(i).toStdString());
        EXPECT_EQ(read->attributes[std::size_t(i)].value, written.getAttributeValue(i).toStdString()) << i;
    }

    // Other spellings of the same one element.
    for (const std::string& same :
         {ourText, std::string("<HALVOXPLUGINSTATE Azimuth='0.5'/>"), std::string("\n<HALVOXPLUGINSTATE Azimuth = \"0.5\" />\n"),
          std::string("<HALVOXPLUGINSTATE Azimuth=\"0.5\"></HALVOXPLUGINSTATE>"),
          std::string("<HALVOXPLUGINSTATE Azimuth=\"&#48;&#x2E;5\"/>")}) {
        const auto e = readStateElement(same);
        ASSERT_TRUE(e.has_value()) << same;
        // ourText has four attributes with Azimuth second, hence index 1; the other spellings have
        // Azimuth alone at index 0. In the last one &#48; is the digit 0 and &#x2E; the full stop,
        // so decimal and hexadecimal references together decode to 0.5.
        EXPECT_EQ(e->attributes.size(), same == ourText ? 4u : 1u);
        EXPECT_EQ(e->attributes[same == ourText ? 1 : 0].value, "0.5") << same;
    }
}

TEST(StateText, RefusesEverythingButOneElementWithAttributes)
{
    const std::string root = "<HALVOXPLUGINSTATE";
    // Several of these are well-formed XML, such as an element with text or a child inside, and
    // are refused all the same because the state is one element with attributes only. Among the
    // references, &#xD800; is a surrogate and &#x110000; lies one past the last code point.
    const std::string cases[] = {
        // Texts that JUCE 7.0.5's parser mishandles: a read past the heap block, an endless loop.
        root + ">" + "\xe9",
        root + " Azimuth=\"caf\xc3",  // cut inside a two-byte character
        "<A><?x?> b",
        // Not valid UTF-8 in other ways.
        root + " Azimuth=\"\xc0\xaf\"/>",          // overlong
        root + " Azimuth=\"\xed\xa0\x80\"/>",      // a surrogate
        root + " Azimuth=\"\xf4\x90\x80\x80\"/>",  // beyond U+10FFFF
        root + " Azimuth=\"\x80\"/>", root + " Azimuth=\"\xff\"/>",
        root + " Azimuth=\"\x01\"/>",              // a control character
        // Markup after the declaration, and anything beside the one element.
        "<?xml version=\"1.0\"?><!-- c --><HALVOXPLUGINSTATE/>", "<?xml version=\"1.0\"?><?pi x?><HALVOXPLUGINSTATE/>",
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><HALVOXPLUGINSTATE/>",
        "<?xml version=\"1.0\"<x>?><HALVOXPLUGINSTATE/>", "<?xml version=\"1.0\"", root + "><!-- c --></HALVOXPLUGINSTATE>",
        root + "><?x?></HALVOXPLUGINSTATE>", root + "><![CDATA[x]]></HALVOXPLUGINSTATE>",
        root + "><a/></HALVOXPLUGINSTATE>", root + ">text</HALVOXPLUGINSTATE>", root + "/><HALVOXPLUGINSTATE/>",
        root + "/>x", root + "></OTHER>", root + "></HALVOXPLUGINSTATEX>", root + ">", root, "", "   ", "x",
        // Malformed attributes.
        root + " Azimuth=0.5/>", root + " Azimuth/>", root + " Azimuth=\"0.5/>", root + " Azimuth=\"0.5\"Elevation=\"1\"/>",
        root + " Azimuth=\"0.5\" Azimuth=\"0.6\"/>", root + " Azimuth=\"<\"/>", root + " 1zimuth=\"0\"/>",
        root + " Az\xc3\xa9=\"0\"/>",
        // Entities we never write or that name no character.
        root + " Azimuth=\"&foo;\"/>", root + " Azimuth=\"&amp\"/>", root + " Azimuth=\"&#;\"/>", root + " Azimuth=\"&#0;\"/>",
        root + " Azimuth=\"&#99999999999;\"/>", root + " Azimuth=\"&#x110000;\"/>", root + " Azimuth=\"&#xD800;\"/>",
        root + " Azimuth=\"&#x1234567;\"/>", root + " Azimuth=\"&#12a;\"/>",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(readStateElement(text).has_value()) << juce::String(text).quoted();
}

TEST(StateText, BoundsSizeAttributesAndNesting)
{
    // Left without its end, so that the same text can be closed at the limit and, with one
    // attribute more, just beyond it.
    std::string many = "<HALVOXPLUGINSTATE";
    for (std::size_t i = 0; i < halvox::maxStateAttributes; ++i)
        many += " a" + std::to_string(i) + "=\"0\"";
    EXPECT_TRUE(readStateElement(many + "/>").has_value());
    // z differs from the names a0, a1 and so on, so the refusal comes from the count and not from
    // a repeated name.
    EXPECT_FALSE(readStateElement(many + " z=\"0\"/>").has_value());

    // The value alone fills the whole byte limit, so the markup around it pushes the text over.
    std::string big = "<HALVOXPLUGINSTATE v=\"" + std::string(halvox::maxStateTextBytes, '1') + "\"/>";
    EXPECT_FALSE(readStateElement(big).has_value());

    // None of the inner elements is closed. A reader that called itself for each level could run
    // out of stack here instead of returning.
    std::string nested = "<HALVOXPLUGINSTATE>";
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    EXPECT_FALSE(readStateElement(nested).has_value());
}

TEST(StateText, BinaryFramingEndsAtTheDeclaredLengthTheBlobOrTheFirstZero)
{
    // Builds the eight-byte header, magic number first and then the declared length, each with its
    // lowest byte first: a length of 4 becomes 04 00 00 00. The declared length is independent of
    // the body, so the two can disagree.
    const auto frame = [](std::uint32_t declared, const std::string& body) {
        std::string blob(8, '\0');
        for (int i = 0; i < 4; ++i) {
            blob[std::size_t(i)] = char((halvox::binaryXmlMagic >> (8 * i)) & 0xff);
            blob[std::size_t(4 + i)] = char((declared >> (8 * i)) & 0xff);
        }
        return blob + body;
    };
    const std::string body = "<X/>";
    // The result is a view, so it is compared within the expression that creates the blob, before
    // that temporary is destroyed.
    const auto text = [](const std::string& blob) { return halvox::binaryXmlText(blob.data(), int(blob.size())); };
    EXPECT_EQ(text(frame(4, body + '\0')), std::optional<std::string_view>("<X/>"));
    EXPECT_EQ(text(frame(0x7fffffff, body + '\0')), std::optional<std::string_view>("<X/>"));
    EXPECT_EQ(text(frame(2, body)), std::optional<std::string_view>("<X"));
    // Nine bytes are declared and present, but the zero at index 4 ends the text before the junk.
    EXPECT_EQ(text(frame(9, std::string("<X/>\0junk", 9))), std::optional<std::string_view>("<X/>"));
    EXPECT_FALSE(text(frame(0, body)).has_value());
    EXPECT_FALSE(text(frame(0x80000000u, body)).has_value()); // negative as JUCE reads it
    std::string wrongMagic = frame(4, body);
    wrongMagic[0] ^= 1;
    EXPECT_FALSE(text(wrongMagic).has_value());
    EXPECT_FALSE(halvox::binaryXmlText(nullptr, 100).has_value());
    EXPECT_FALSE(halvox::binaryXmlText(body.data(), 0).has_value());
    EXPECT_FALSE(text(frame(4, "")).has_value()); // nothing after the header
}

TEST(StateText, NumbersAreReadTheSameWayForEveryText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        double value;
    };
    for (const Case c : {Case{"0.5", 0.5}, Case{"1", 1.0}, Case{"-0.25", -0.25}, Case{"+0.25", 0.25}, Case{" \t0.75", 0.75},
                         Case{"0.5abc", 0.5}, Case{"1e-3", 1e-3}, Case{"2.5E2", 250.0}, Case{".5", 0.5}, Case{"5.", 5.0},
                         Case{"0x10", 0.0}, Case{"junk", 0.0}, Case{"", 0.0}, Case{"-", 0.0}, Case{"+-1", 0.0},
                         Case{"1,5", 1.0}, Case{"0.10000000149011611938", double(0.10000000149011611938)},
                         // JUCE's own reader overflows an int on this exponent.
                         Case{"1e99999999999", nan}, Case{"-1e99999999999", nan}, Case{"1e400", nan}}) {
        const double v = halvox::readStateNumber(c.text);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.text << " " << v;
        else
            EXPECT_EQ(v, c.value) << c.text;
    }

    const long long most = std::numeric_limits<long long>::max(), least = std::numeric_limits<long long>::min();
    struct IntCase {
        const char* text;
        long long value;
    };
    for (const IntCase c : {IntCase{"2", 2}, IntCase{"-7", -7}, IntCase{" +3", 3}, IntCase{"2.9", 2}, IntCase{"abc", 0},
                            IntCase{"", 0}, IntCase{"4294967295", 4294967295LL},
                            IntCase{"99999999999999999999999", most}, IntCase{"-99999999999999999999999", least}})
        EXPECT_EQ(halvox::readStateInteger(c.text), c.value) << c.text;
}

// std::from_chars takes "inf" and calls every number it cannot hold out of range, the tiny
// ones too. A state's number is never infinite: infinity spelled out is beyond a double's
// range like a huge exponent (NaN, the caller's default), a number too small for a double
// is 0, and a text that starts with no number is 0.
TEST(StateText, InfinityAndHugeNumbersReadAsNaNTinyNumbersAsZeroNothingAsInfinity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        double value;
    };
    for (const Case c : {Case{"inf", nan}, Case{"-inf", nan}, Case{"+inf", nan}, Case{" inf", nan}, Case{"INFINITY", nan},
                         Case{"Infinity", nan}, Case{"infx", nan}, Case{"nan", nan}, Case{"-nan(1)", nan},
                         Case{"1.8e308", nan}, Case{"-1.8e308", nan}, Case{"0.001e312", nan}, Case{"0.001e311", 1e308}, Case{"100000e304", nan},
                         Case{"1e-400", 0.0}, Case{"-1e-400", 0.0}, Case{"1e-99999999999", 0.0},
                         Case{"0.00001e-320", 0.0}, Case{"123456e-330", 0.0}, Case{"0e99999", 0.0},
                         Case{"in", 0.0}, Case{"i", 0.0}, Case{".", 0.0}, Case{"-.e5", 0.0}, Case{"e5", 0.0},
                         Case{"1e-310", 1e-310}, Case{"1e308", 1e308},
                         Case{"1.7976931348623157e308", 1.7976931348623157e308}, Case{".5e-1", 0.05}}) {
        const double v = halvox::readStateNumber(c.text);
        EXPECT_FALSE(std::isinf(v)) << c.text;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.text << " " << v;
        else
            EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(StateText, PlainNumbersAreWholeFiniteDecimals)
{
    for (const char* yes : {"0", "1", "0.5", "-0.5", ".5", "5.", "1.0000000116860974231e-07", "1.234567e6", "0.0991395263672"})
        EXPECT_TRUE(halvox::isPlainNumber(yes)) << yes;
    // readStateNumber accepts leading blanks, a plus sign, trailing text and inf, but here each of
    // them disqualifies the text. 1e400 has a valid form and fails because no finite double holds
    // it.
    for (const char* no : {"", " 0.5", "0.5 ", "+0.5", "\t4/0.36666667461395263672", "4/0.3", "0.5abc", "nan", "inf",
                           "-inf", "1e400", "0x1p3", "-", ".", "e5", "1,5"})
        EXPECT_FALSE(halvox::isPlainNumber(no)) << no;
}

} // namespace
