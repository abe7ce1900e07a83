/*
 * Checks the saved plugin state in both directions. Saving builds one XML element from the
 * parameters, the output format and the XY pad state, and JUCE packs it into a binary blob; a
 * previously loaded element may be passed in so that its texts survive where the values are
 * unchanged. Loading first accepts or refuses the whole blob, then reads each value on its own
 * with a fallback or a clamp. The number texts are compared exactly, so formatting and locale
 * matter as much as the values.
 */
#include "support/ParameterHarness.h"
#include "support/StateBlobs.h"

#include "plugin/PluginState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <string>

namespace {

using halvox::StateIdentifiers;
using halvox::XYPadState;
using halvox::test::ParameterHarness;

std::string xmlTextOf(const juce::MemoryBlock& blob)
{
    // JUCE's binary form is two 4-byte words, the text and a closing zero byte, 9 bytes besides
    // the text. A shorter blob has to stop here, because the unsigned subtraction below would wrap
    // around to a huge length.
    if (blob.getSize() < 9)
        return {};
    return std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9);
}

juce::MemoryBlock blobOf(const juce::XmlElement& element)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(element, blob);
    return blob;
}

// A process-wide locale that writes numbers with a decimal comma and groups thousands,
// as some hosts leave it; restored at the end of the scope.
struct CommaLocale : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits, so that 12345.6 would be written as 12.345,6.
    std::string do_grouping() const override { return "\3"; }
};

// The global locale belongs to the whole process, so keep the scope short and leave it before
// comparing results.
class ScopedGlobalLocale {
public:
    // std::locale::global returns the locale it replaces, which is how the old one gets into
    // previous. The new locale owns the facet and deletes it, so the bare new needs no matching
    // delete.
    ScopedGlobalLocale() : previous(std::locale::global(std::locale(std::locale::classic(), new CommaLocale))) {}
    ~ScopedGlobalLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

// A new instance: binaural, every parameter at its default, XY pad view 0 zoom 2.
const char* const newInstanceState =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
    "<HALVOXPLUGINSTATE OutputMode=\"0.02400000020861626\" CoordinateSystem=\"0\" Azimuth=\"0.5\" "
    "Elevation=\"0.5\" Distance=\"0.096989974379539489746\" X=\"0.5\" Y=\"0.5\" Z=\"0.55000001192092895508\" "
    "DirectGain=\"0.80000001192092895508\" AzimuthScale=\"0.23076921701431274414\" "
    "DistanceScale=\"0.099099099636077880859\" Occlusion=\"0\" VirtualAcoustics=\"0.054000001400709152222\" "
    "RoomSize=\"1\" ReverbON=\"1\" ReverbGain=\"0.80000001192092895508\" ReverbLowPass=\"1\" ReverbHighPass=\"0\" "
    "ReflectionON=\"1\" ReflectionGain=\"0.80000001192092895508\" ReflectionLowPass=\"1\" ReflectionHighPass=\"0\" "
    "RealTimeAuralization=\"0\" TopWall=\"0.18333333730697631836\" BottomWall=\"0.059999998658895492554\" "
    "FrontWall=\"0.28333333134651184082\" BackWall=\"0.26666668057441711426\" LeftWall=\"0.36666667461395263672\" "
    "RightWall=\"0.34999999403953552246\" Bypass=\"0\" BassBoost=\"0\" PerformanceMode=\"0\" "
    "StereoWidth=\"0.3333333432674407959\" MasterGain=\"0.80000001192092895508\" LfeGain=\"0\" Clarity=\"0\" "
    "xyPadView=\"0\" xyPadZoom=\"2\"/>";

TEST(PluginState, NewInstanceSavesTheGoldenState)
{
    ParameterHarness h(0);
    // The null last argument means that no state was loaded before, so every text is newly
    // formatted.
    const auto element = halvox::createStateElement(h.stateIds, h.keys, 2, XYPadState{}, nullptr);
    const auto blob = blobOf(*element);
    EXPECT_EQ(xmlTextOf(blob), newInstanceState);
    // The value is a float widened to double, which is why the text shows 0.02400000020861626 and
    // not 0.024.
    EXPECT_EQ(element->getStringAttribute("OutputMode"), halvox::formatXmlDouble(double(0.024f)));
    EXPECT_EQ(halvox::outputModeValue(2), 0.024f);
    // The output mode, 35 parameters and the two XY pad values.
    EXPECT_EQ(element->getNumAttributes(), 38);
}

TEST(PluginState, TheBlobDoesNotFollowTheProcessLocale)
{
    ParameterHarness h(0);
    // Off its default, the low-pass gives a normalised value with a fraction, where a decimal
    // comma would show.
    h.setReal(h.ids.getReverbLowPassId(), 12345.6f);
    const auto before = blobOf(*halvox::createStateElement(h.stateIds, h.keys, 38, XYPadState::of(1, 4), nullptr));
    juce::MemoryBlock during;
    {
        ScopedGlobalLocale comma;
        // JUCE's own number text follows this locale.
        ASSERT_EQ(juce::String(0.5, 2), "0,50");
        during = blobOf(*halvox::createStateElement(h.stateIds, h.keys, 38, XYPadState::of(1, 4), nullptr));
        // Both formatters are also called directly while the comma locale is active; neither may
        // pick up a comma or a group separator.
        EXPECT_EQ(halvox::formatNormalisedValue(0.1f), "0.10000000149011611938");
        EXPECT_EQ(halvox::formatXmlDouble(1234567.0), "1.234567e6");
    }
    EXPECT_EQ(xmlTextOf(during), xmlTextOf(before));
}

TEST(PluginState, NormalisedValuesUsePrecisionTwenty)
{
    // Twenty significant digits with trailing zeros dropped: 0.5 is exact and stays short, while
    // 0.1f shows the digits of the nearest float. Small values go to exponent form with at least
    // two exponent digits, unlike the double texts, which write e6.
    EXPECT_EQ(halvox::formatNormalisedValue(0.5f), "0.5");
    EXPECT_EQ(halvox::formatNormalisedValue(1.0f), "1");
    EXPECT_EQ(halvox::formatNormalisedValue(0.0f), "0");
    EXPECT_EQ(halvox::formatNormalisedValue(0.1f), "0.10000000149011611938");
    EXPECT_EQ(halvox::formatNormalisedValue(1e-7f), "1.0000000116860974231e-07");
    // Every float reads back as itself.
    std::mt19937 random(7);
    // Seeded with a constant, so a failure comes back on the next run.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        const float v = unit(random);
        // An exact comparison on purpose: loading a saved state must not shift a value by even one
        // float step.
        EXPECT_EQ(halvox::formatNormalisedValue(v).getFloatValue(), v);
    }
}

TEST(PluginState, DoubleTextsMatchJuceAttributes)
{
    std::vector<double> values;
    for (int f = 0; f <= 70; ++f)
        values.push_back(double(halvox::outputModeValue(f)));
    // Includes values on both sides of 1e-5 and 1e6, such as 9.99e-6 and 999999.5, where the
    // notation is likely to change, and very large and very small ones.
    for (double v : {0.0, 1.0, -1.0, 3.0, 0.5, 1e-5, 1.5e-5, 9.99e-6, 1e6, 999999.5, 1234567.0, -2.5e-7, 123.456,
                     42.0, 1e300, -1e-300, 0.1, 0.01, 0.001, 1e-4, 12345.678, 99999.99})
        values.push_back(v);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> exponent(-8.0, 8.0);
    // The sign alternates and the exponent is drawn evenly, so magnitudes from 1e-8 to 1e8 are
    // covered alike instead of mostly large numbers.
    for (int i = 0; i < 3000; ++i)
        values.push_back((i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));

    for (double v : values) {
        juce::XmlElement e("E");
        // JUCE's own attribute text is the reference here, so the expected strings are not written
        // out.
        e.setAttribute("v", v);
        EXPECT_EQ(halvox::formatXmlDouble(v), e.getStringAttribute("v")) << v;
    }
}

TEST(PluginState, OutputModeValuesMapBackToTheirFormat)
{
    // Every number from 0 to 70 has to survive the round trip, even those like 47 that name no
    // known format.
    for (int f = 0; f <= 70; ++f)
        EXPECT_EQ(halvox::outputFormatOfValue(halvox::outputModeValue(f)), f);
    // Converting NaN, infinity or 1e30 to int is undefined in C++, so these have to be turned away
    // with -1 before any conversion.
    EXPECT_EQ(halvox::outputFormatOfValue(std::numeric_limits<float>::quiet_NaN()), -1);
    EXPECT_EQ(halvox::outputFormatOfValue(std::numeric_limits<float>::infinity()), -1);
    EXPECT_EQ(halvox::outputFormatOfValue(1e30f), -1);
    EXPECT_EQ(halvox::outputFormatOfValue(0.384f), 38);
}

TEST(PluginState, KnownOutputFormatsAreTheFormatTable)
{
    int known = 0;
    // Each true adds one. The range reaches below zero and well past the last format, so a stray
    // hit outside the table raises the total.
    for (int f = -5; f <= 200; ++f)
        known += halvox::isKnownOutputFormat(f);
    EXPECT_EQ(known, 8 + 49);
    // Includes the gap at 47, between the known 46 and 48, and 71, just past the last one.
    for (int f : {0, 1, 3, 10, 12, 20, 47, 71})
        EXPECT_FALSE(halvox::isKnownOutputFormat(f)) << f;
    for (int f : {2, 4, 9, 11, 21, 46, 48, 59, 70})
        EXPECT_TRUE(halvox::isKnownOutputFormat(f)) << f;
}

TEST(PluginState, SavingAfterALoadKeepsTheLoadedTextOfUnchangedValues)
{
    ParameterHarness h(0);
    juce::XmlElement loaded("HALVOXPLUGINSTATE");
    loaded.setAttribute("OutputMode", "0.3849"); // format 38, not as we write it
    loaded.setAttribute("Azimuth", "0.50");      // the same value as 0.5
    loaded.setAttribute("Elevation", "0.25");    // differs from the current 0.5
    loaded.setAttribute("ReverbON", "0.7");      // another step than 1 (steps of 0.5 from 0)
    loaded.setAttribute("Bypass", "0.2");        // the same step as 0
    loaded.setAttribute("VirtualAcoustics", "0.0559"); // position 5, as the current value
    // The current values are the defaults, and format 38 is passed as current. A loaded text is
    // kept when it stands for the same value or step, so texts from elsewhere survive a load and
    // save unchanged.
    const auto saved = halvox::createStateElement(h.stateIds, h.keys, 38, XYPadState{}, &loaded);
    EXPECT_EQ(saved->getStringAttribute("OutputMode"), "0.3849");
    EXPECT_EQ(saved->getAttributeName(0), "OutputMode");
    EXPECT_EQ(saved->getStringAttribute("Azimuth"), "0.50");
    EXPECT_EQ(saved->getStringAttribute("Elevation"), "0.5");
    // 0.7 holds one whole step of 0.5 and the current 1 holds two, so the old text no longer fits
    // and is replaced.
    EXPECT_EQ(saved->getStringAttribute("ReverbON"), "1");
    EXPECT_EQ(saved->getStringAttribute("Bypass"), "0.2");
    EXPECT_EQ(saved->getStringAttribute("VirtualAcoustics"), "0.0559");

    // 39 is not the format that "0.3849" stands for, so the text is written anew as 0.394, widened
    // from float.
    const auto otherFormat = halvox::createStateElement(h.stateIds, h.keys, 39, XYPadState{}, &loaded);
    EXPECT_EQ(otherFormat->getStringAttribute("OutputMode"), halvox::formatXmlDouble(double(halvox::outputModeValue(39))));
    EXPECT_EQ(otherFormat->getStringAttribute("OutputMode"), "0.3940000236034393");
}

TEST(PluginState, OnlyOurBinaryXmlIsAccepted)
{
    const StateIdentifiers ids;
    ParameterHarness h(0);
    const auto good = blobOf(*halvox::createStateElement(ids, h.keys, 2, XYPadState{}, nullptr));
    // The intact blob has to pass, or the refusals below would prove nothing.
    EXPECT_NE(halvox::parseStateBlob(ids, good.getData(), int(good.getSize())), nullptr);

    juce::MemoryBlock foreign;
    // A well-formed blob in JUCE's form, so only the tag name can give it away.
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("OTHERPLUGIN"), foreign);
    const std::string text = "<HALVOXPLUGINSTATE OutputMode=\"0.024\"/>"; // XML, but not JUCE's binary form
    // The fixed seed makes the same noise on each run.
    juce::MemoryBlock random(4096);
    std::mt19937 generator(3);
    for (std::size_t i = 0; i < random.getSize(); ++i)
        random[i] = char(generator());

    EXPECT_EQ(halvox::parseStateBlob(ids, nullptr, 0), nullptr);
    EXPECT_EQ(halvox::parseStateBlob(ids, good.getData(), 0), nullptr);
    EXPECT_EQ(halvox::parseStateBlob(ids, good.getData(), -5), nullptr);
    // 8 bytes are the two header words with no text behind them.
    EXPECT_EQ(halvox::parseStateBlob(ids, good.getData(), 8), nullptr);
    EXPECT_EQ(halvox::parseStateBlob(ids, good.getData(), 40), nullptr); // truncated inside the element
    EXPECT_EQ(halvox::parseStateBlob(ids, foreign.getData(), int(foreign.getSize())), nullptr);
    EXPECT_EQ(halvox::parseStateBlob(ids, text.data(), int(text.size())), nullptr);
    EXPECT_EQ(halvox::parseStateBlob(ids, random.getData(), int(random.getSize())), nullptr);

    // Nested deeply enough, JUCE's parser would run out of stack.
    for (int depth : {65, 100000, 2000000}) {
        // 65 levels are refused just as two million are, so the refusal has to come from a rule on
        // the input and not from the stack giving out.
        const auto deep = halvox::test::deeplyNestedStateBlob("<HALVOXPLUGINSTATE OutputMode=\"0.024\">", depth);
        EXPECT_EQ(halvox::parseStateBlob(ids, deep.getData(), int(deep.getSize())), nullptr) << depth;
    }
    // Our state has no children: an element with one is not ours.
    juce::XmlElement withChild("HALVOXPLUGINSTATE");
    withChild.createNewChildElement("note");
    juce::MemoryBlock child;
    juce::AudioProcessor::copyXmlToBinary(withChild, child);
    EXPECT_EQ(halvox::parseStateBlob(ids, child.getData(), int(child.getSize())), nullptr);

    // A forged length larger than the blob reads no further than the blob.
    juce::MemoryBlock forged(good);
    // Word 1 is the length field behind the magic number, set here to the largest positive 32-bit
    // int. The text itself is whole, so the blob is still accepted; good keeps its own bytes.
    static_cast<juce::uint32*>(forged.getData())[1] = 0x7fffffff;
    EXPECT_NE(halvox::parseStateBlob(ids, forged.getData(), int(forged.getSize())), nullptr);
}

TEST(PluginState, LoadedValuesAreFiniteAndInRange)
{
    ParameterHarness h(0);
    // The position in keys equals the Korvo identifier: 1 is Azimuth, 11 is VirtualAcoustics.
    const auto& azimuth = h.keys[1];   // default 0.5
    const auto& room = h.keys[11];     // default 0.054
    struct Case {
        const char* text; // null: attribute missing
        float azimuthValue;
    };
    // Three outcomes: a missing or non-finite value gives the default 0.5, with 1e999 overflowing
    // to infinity; a finite one is clamped, so 7 becomes 1 and -3 becomes 0; text that is no
    // number, or empty, reads as 0 and not as the default.
    for (const Case c : {Case{"0.25", 0.25f}, Case{"nan", 0.5f}, Case{"NaN", 0.5f}, Case{"-nan", 0.5f},
                         Case{"inf", 0.5f}, Case{"-inf", 0.5f}, Case{"1e999", 0.5f}, Case{"7", 1.0f},
                         Case{"-3", 0.0f}, Case{"junk", 0.0f}, Case{"", 0.0f}, Case{nullptr, 0.5f}}) {
        juce::XmlElement state("HALVOXPLUGINSTATE");
        if (c.text != nullptr) {
            state.setAttribute("Azimuth", c.text);
            state.setAttribute("VirtualAcoustics", c.text);
        }
        const float a = halvox::loadedNormalisedValue(state, azimuth);
        EXPECT_EQ(a, c.azimuthValue) << (c.text ? c.text : "(missing)");
        const float r = halvox::loadedNormalisedValue(state, room);
        // The room is checked for its range only, so the same list of texts can serve a parameter
        // with another default.
        EXPECT_TRUE(std::isfinite(r));
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
}

TEST(PluginState, LoadedOutputFormatAlwaysNamesAFormat)
{
    const StateIdentifiers ids;
    struct Case {
        const char* text; // null: attribute missing
        int format;
    };
    // The first two decimals name the format: 0.384 is 38 and 0.65399998 is 65. Whatever names
    // none ends at 2, the format of a new instance: 0.474 leads to 47, which is no format, and "0"
    // leads to 0, which is none either.
    for (const Case c : {Case{"0.024", 2}, Case{"0.384", 38}, Case{"0.65399998", 65}, Case{"0.594", 59},
                         Case{nullptr, 2}, Case{"", 2}, Case{"0", 2}, Case{"0.474", 2}, Case{"nan", 2},
                         Case{"inf", 2}, Case{"-0.2", 2}, Case{"1e300", 2}, Case{"12345", 2}, Case{"x", 2},
                         Case{"0.114", 11}}) {
        juce::XmlElement state("HALVOXPLUGINSTATE");
        if (c.text != nullptr)
            state.setAttribute("OutputMode", c.text);
        EXPECT_EQ(halvox::loadedOutputFormat(ids, state), c.format) << (c.text ? c.text : "(missing)");
    }
}

TEST(PluginState, LoadedXYPadStateIsClampedOrKept)
{
    const StateIdentifiers ids;
    // Differs from the new instance's view 0 and zoom 2, so keeping the current state can be told
    // from falling back to those.
    const auto current = XYPadState::of(1, 3);
    struct Case {
        const char* view;
        const char* zoom;
        std::uint32_t expectedView, expectedZoom;
    };
    // View is clamped to 0 to 2 and zoom to 0 to 4, and each is kept by itself when missing.
    // 4294967295 and 2147483648 would turn negative in a signed 32-bit int and end at 0 instead of
    // the maximum; the twenty-digit numbers do not fit even 64 bits. Text that is no number counts
    // as 0, not as missing.
    for (const Case c : {Case{"2", "0", 2, 0}, Case{nullptr, nullptr, 1, 3}, Case{"0", nullptr, 0, 3},
                         Case{"9", "99", 2, 4}, Case{"-1", "-7", 0, 0}, Case{"4294967295", "2147483648", 2, 4},
                         Case{"99999999999999999999", "-99999999999999999999", 2, 0},
                         Case{"abc", "", 0, 0}}) {
        juce::XmlElement state("HALVOXPLUGINSTATE");
        if (c.view)
            state.setAttribute("xyPadView", c.view);
        if (c.zoom)
            state.setAttribute("xyPadZoom", c.zoom);
        const auto loaded = halvox::loadedXYPadState(ids, state, current);
        EXPECT_EQ(loaded.view(), c.expectedView) << (c.view ? c.view : "-");
        EXPECT_EQ(loaded.zoom(), c.expectedZoom) << (c.zoom ? c.zoom : "-");
    }
}

} // namespace
