/*
 * Drives whole processors through saving and restoring their state, and checks the outcome from
 * three sides: the bytes of the saved blob, the values behind the processor, and the notifications
 * its listeners get. The usual path is to change one processor, save it, load the blob into
 * another and compare the two. Further tests feed in damaged blobs and extreme numbers, run
 * programs against a clock that the test sets, and ask about bus layouts. Host type and wrapper
 * type are set outside the processor, so a test sets them before it makes the processor concerned.
 */
#include "support/ParameterFields.h"
#include "support/ProcessorRig.h"
#include "support/StateBlobs.h"

#include "plugin/HostType.h"
#include "plugin/OutputFormatMapping.h"
#include "plugin/PluginState.h"
#include "plugin/StateText.h"

#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace halvox;
using halvox::test::DataFolder;
using halvox::test::Fields;
using halvox::test::SwitchableProcessorFactory;
using halvox::test::TestProcessor;
using Host = juce::PluginHostType::HostType;

// A processor whose program-change guard reads a clock the test sets.
class ClockedProcessor : public TestProcessor {
public:
    using TestProcessor::TestProcessor;
    // Starts far beyond the 500 ms wait, so a processor that has loaded nothing accepts program
    // changes at once. A load at this time starts the wait, and the test must then move the value
    // on by hand.
    std::uint32_t now = 100000;

protected:
    std::uint32_t getMillisecondCounter() const override { return now; }
};

// Keeps the refreshed ids in order of arrival, so tests can check sequence as well as number.
// Tests declare it after the processor, which means it is destroyed first, so they must remove it
// from the processor before they end.
struct Notifications : HalvoxAudioProcessorBase::ProcessorListener, HalvoxAudioProcessorBase::IOListener {
    void refreshRequested(const juce::String& id) override { refreshes.push_back(id); }
    void stateLoaded() override { ++loaded; }
    void channelsChanged() override {}
    void outputFormatChanged() override { ++formats; }
    std::vector<juce::String> refreshes;
    int loaded = 0, formats = 0;
};

class ProcessorState : public testing::Test {
protected:
    // Runs before and after each test, so that a segment left by an earlier test or an aborted run
    // is not picked up, and none is left behind.
    void SetUp() override { halvox::test::removeHeadRotationSegment(); }
    void TearDown() override { halvox::test::removeHeadRotationSegment(); }

    // Processors from one test share the data folder and the controls. Both are members of the
    // fixture and so outlive the processors, which are locals of the test body.
    std::unique_ptr<ClockedProcessor> make(int edition = 0)
    {
        return std::make_unique<ClockedProcessor>(edition, data.temp.str(), controls);
    }

    static juce::MemoryBlock save(HalvoxAudioProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation(blob);
        return blob;
    }

    static void load(HalvoxAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation(blob.getData(), int(blob.getSize()));
    }

    static std::string textOf(const juce::MemoryBlock& blob)
    {
        // Takes off the magic number and the length (four bytes each) in front and the zero at the
        // end: a blob of 109 bytes gives 100 characters. The size check comes first because the
        // subtraction is unsigned and would wrap for anything under nine bytes.
        return blob.getSize() < 9 ? std::string() : std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9);
    }

    // Gathers values from three places, since clarity sits in its own holder and the coordinate
    // mode in the synchronizer. The XY pad is not among them, so tests that care about it compare
    // it separately. The cast throws if the holder has another type in it.
    static Fields fieldsOf(HalvoxAudioProcessor& p)
    {
        const float clarity = boost::any_cast<const velk::ExtraParameterSet&>(p.getClarityHolder()).getClarity();
        return halvox::test::fieldsOf(p.getParameterSet(), clarity, p.getCoordinateSynchronizer().getMode());
    }

    // Takes the value in the parameter's own unit and sends it the way a host change goes, so
    // listeners and the parameter set follow. The id must exist in the processor's edition, as the
    // pointer is used without a check.
    static void setReal(HalvoxAudioProcessor& p, const juce::String& id, float real)
    {
        auto* parameter = p.getValueTreeState().getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(real));
    }

    // Moves many values away from their defaults, the output format and the XY pad too.
    static void use(HalvoxAudioProcessor& p, int genericFormat = 38)
    {
        const auto& ids = p.getParameterIds();
        setReal(p, ids.getMasterGainId(), -7.5f);
        setReal(p, ids.getVirtualAcousticsId(), p.getEdition() == 1 ? 12 : 40);
        setReal(p, ids.getReverbOnId(), 0);
        setReal(p, ids.getStereoWidthId(), 123.4f);
        setReal(p, ids.getClarityId(), 66.6f);
        setReal(p, ids.getXId(), -4.25f);
        setReal(p, ids.getZId(), 1.5f);
        setReal(p, ids.getReverbLowPassId(), 3333.3f);
        // These three are set for edition 0 only. The other edition saves fewer values, and
        // setReal needs a parameter behind each id.
        if (p.getEdition() == 0) {
            setReal(p, ids.getTopWallId(), 12.3f);
            setReal(p, ids.getLfeGainId(), -12);
            setReal(p, ids.getRealTimeAuralizationId(), 1);
        }
        // The argument is the generic number that a saved state carries. It is turned into the
        // current host's own number first, so the host type must already be set when this runs.
        p.getParameterSet().setOutputFormat(velk::OutputFormat(toHostOutputFormat(genericFormat)), true);
        p.setXYPadState(XYPadState::of(2, 4));
    }

    DataFolder data;
    SwitchableProcessorFactory::Controls controls;
};

TEST_F(ProcessorState, NewProcessorSavesTheGoldenBlob)
{
    auto p = make();
    const auto blob = save(*p);
    // Nine bytes are framing alone, so the size must exceed that before the reads below and the
    // subtraction in the length check make sense.
    ASSERT_GT(blob.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u); // JUCE's binary XML
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), juce::uint32(blob.getSize() - 9));
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);
    const auto element = juce::AudioProcessor::getXmlFromBinary(blob.getData(), int(blob.getSize()));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getTagName(), "HALVOXPLUGINSTATE");
    // 35 parameters, the output mode in front and two pad attributes at the end: 1 + 35 + 2 = 38.
    EXPECT_EQ(element->getNumAttributes(), 38);
    EXPECT_EQ(element->getAttributeName(0), "OutputMode");
    // Compared as text, not as a number. A writer that used fewer digits would give the same value
    // but different bytes, and this is meant to catch it. The number reads as format 2, just as
    // 0.054 below reads as room 5.
    EXPECT_EQ(element->getStringAttribute("OutputMode"), "0.02400000020861626");
    EXPECT_EQ(element->getAttributeName(1), "CoordinateSystem");
    EXPECT_EQ(element->getAttributeName(35), "Clarity");
    EXPECT_EQ(element->getStringAttribute("Azimuth"), "0.5");
    EXPECT_EQ(element->getStringAttribute("VirtualAcoustics"), "0.054000001400709152222");
    EXPECT_EQ(element->getAttributeName(36), "xyPadView");
    EXPECT_EQ(element->getAttributeName(37), "xyPadZoom");
    EXPECT_EQ(element->getIntAttribute("xyPadZoom"), 2);
    // Byte for byte what the state writer gives for defaults, binaural and the default pad.
    const auto expected = createStateElement(StateIdentifiers{}, p->getParameterKeys(), 2, XYPadState{}, nullptr);
    juce::MemoryBlock expectedBlob;
    juce::AudioProcessor::copyXmlToBinary(*expected, expectedBlob);
    EXPECT_EQ(blob, expectedBlob);

    // A Tesso processor saves its 22 values.
    auto tesso = make(1);
    // The pointer and the size come from two separate saves. Both temporaries live until the end
    // of the full expression, so the pointer stays valid, and the sizes agree because saving twice
    // gives the same bytes.
    const auto tessoState = juce::AudioProcessor::getXmlFromBinary(save(*tesso).getData(), int(save(*tesso).getSize()));
    ASSERT_NE(tessoState, nullptr);
    // The same sum as above with fewer parameters: 1 + 22 + 2 = 25. The default room also differs,
    // since 0.034 reads as choice 3 in this edition.
    EXPECT_EQ(tessoState->getNumAttributes(), 25);
    EXPECT_EQ(tessoState->getStringAttribute("VirtualAcoustics"), "0.034000001847743988037");
}

TEST_F(ProcessorState, LoadThenSaveGivesTheSameBytes)
{
    for (int edition : {0, 1}) {
        auto source = make(edition);
        use(*source);
        const auto saved = save(*source);
        // Saving must not disturb what it saves; a second save right after the first gives the
        // same text.
        EXPECT_EQ(textOf(save(*source)), textOf(saved)) << "saving twice";

        auto fresh = make(edition);
        load(*fresh, saved);
        // The new processor never saw the changes made to the source, so whatever matches here can
        // only have come through the blob.
        EXPECT_EQ(textOf(save(*fresh)), textOf(saved)) << edition;
        EXPECT_EQ(fieldsOf(*fresh), fieldsOf(*source)) << edition;
        EXPECT_EQ(fresh->getXYPadState(), XYPadState::of(2, 4));
    }
}

TEST_F(ProcessorState, LoadThenSaveGivesTheSameBytesUnderEveryMappedHost)
{
    // The generic number is what the state stores and the variant is what the processor uses under
    // that host. In the row {38, 59} a saved 38 becomes 59 when loaded, and saving turns it back
    // into 38. The last row has no mapping of its own, so both numbers are equal.
    struct Case {
        Host host;
        int generic, variant;
    };
    for (const Case c : {Case{Host::AppleLogic, 21, 51}, Case{Host::AppleGarageBand, 40, 58},
                         Case{Host::AvidProTools, 38, 59}, Case{Host::AvidProTools, 48, 67},
                         Case{Host::SteinbergNuendo4, 65, 69}, Case{Host::Reaper, 38, 38}}) {
        SCOPED_TRACE(int(c.host));
        // Declared before both processors, so the host type covers their making, saving and
        // loading and is still in force when they are destroyed.
        ScopedPluginHostType host(c.host);
        auto source = make();
        use(*source, c.generic);
        const auto saved = save(*source);
        const auto element = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
        // The text must decode to the generic number and not to the variant in use, otherwise a
        // project saved under one host would bring that host's number into another.
        EXPECT_EQ(outputFormatOfValue(element->getStringAttribute("OutputMode").getFloatValue()), c.generic);

        auto fresh = make();
        load(*fresh, saved);
        EXPECT_EQ(fieldsOf(*fresh).at("outputFormat"), float(c.variant));
        EXPECT_EQ(textOf(save(*fresh)), textOf(saved));
    }
}

TEST_F(ProcessorState, LoadedTextsSurviveAnUnchangedSave)
{
    // Texts as another writer might have made them.
    juce::XmlElement state("HALVOXPLUGINSTATE");
    // Reads as format 38. The test loads this one blob under two host types and expects 59 under
    // the first and 38 under the second.
    state.setAttribute("OutputMode", "0.384");
    state.setAttribute("Azimuth", "0.25");
    // The trailing zeros carry no value. Getting them back shows that an unchanged parameter
    // returns the text it was loaded from, and not a newly formatted number.
    state.setAttribute("MasterGain", "0.7000");
    // Below one half, so the switch reads as off. The text must still come back as 0.2 and not as
    // the 0 that the switch settled on.
    state.setAttribute("ReverbON", "0.2");
    state.setAttribute("VirtualAcoustics", "0.1");
    state.setAttribute("xyPadView", "1");
    state.setAttribute("xyPadZoom", "3");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);

    ScopedPluginHostType avid(Host::AvidProTools);
    auto p = make();
    load(*p, blob);
    EXPECT_EQ(fieldsOf(*p).at("outputFormat"), 59.0f);
    EXPECT_EQ(fieldsOf(*p).at("roomType"), 10.0f);
    EXPECT_FALSE(fieldsOf(*p).at("reverbOn"));
    const auto saved = juce::AudioProcessor::getXmlFromBinary(save(*p).getData(), int(save(*p).getSize()));
    EXPECT_EQ(saved->getStringAttribute("OutputMode"), "0.384");
    EXPECT_EQ(saved->getStringAttribute("Azimuth"), "0.25");
    EXPECT_EQ(saved->getStringAttribute("MasterGain"), "0.7000");
    EXPECT_EQ(saved->getStringAttribute("ReverbON"), "0.2");
    EXPECT_EQ(saved->getStringAttribute("VirtualAcoustics"), "0.1");
    // Missing values took their defaults and are written as such.
    EXPECT_EQ(saved->getStringAttribute("Elevation"), "0.5");

    // Takes over from the first host type, which is still in scope. The processor has to be made
    // and loaded after this line to see the new one.
    ScopedPluginHostType reaper(Host::Reaper);
    auto other = make();
    load(*other, blob);
    EXPECT_EQ(fieldsOf(*other).at("outputFormat"), 38.0f);
}

TEST_F(ProcessorState, UsedAndFreshInstancesEndInTheSameState)
{
    // A cartesian source in front, saved from a new instance.
    auto front = make();
    const auto frontState = save(*front);

    // An instance in use: the project was loaded once, then the source was moved in polar
    // mode to azimuth 90 and the room, gain and width changed. X, Y and Z still hold what
    // the state says, so JUCE passes none of them on when the state is loaded again.
    auto used = make();
    load(*used, frontState);
    const auto& ids = used->getParameterIds();
    setReal(*used, ids.getMasterGainId(), -20);
    setReal(*used, ids.getVirtualAcousticsId(), 30);
    setReal(*used, ids.getStereoWidthId(), 10);
    // The parameter value 1 means polar. The switch comes before azimuth and distance so that
    // those two move the source.
    setReal(*used, ids.getCoordinateSystemId(), 1);
    setReal(*used, ids.getAzimuthId(), 90);
    setReal(*used, ids.getDistanceId(), 7);
    // Proves that the source really moved. Without this the comparison after the reload could pass
    // with nothing to undo.
    ASSERT_NEAR(used->getParameterSet().getAzimuth(), 90.0f, 1e-4f);

    auto fresh = make();
    load(*fresh, frontState);
    // The state holds the same X, Y and Z that the host side of this instance already has, so the
    // load must push values through even where the host parameter does not change.
    load(*used, frontState);
    EXPECT_EQ(fieldsOf(*used), fieldsOf(*fresh));
    // Absolute values are checked too, because two instances that went wrong in the same way would
    // still compare equal.
    EXPECT_NEAR(used->getParameterSet().getAzimuth(), 0.0f, 1e-5f);
    EXPECT_NEAR(used->getParameterSet().getDistance(), 3.0f, 1e-5f);
    // The synchronizer counts the other way round from the parameter: mode 1 is cartesian and mode
    // 0 is polar, while CoordinateSystem is 0 for cartesian and 1 for polar.
    EXPECT_EQ(used->getCoordinateSynchronizer().getMode(), 1);
    EXPECT_EQ(textOf(save(*used)), textOf(frontState));

    // And the other way: a polar state into an instance in cartesian use.
    auto polar = make();
    setReal(*polar, ids.getCoordinateSystemId(), 1);
    setReal(*polar, ids.getAzimuthId(), -45);
    setReal(*polar, ids.getElevationId(), 30);
    const auto polarState = save(*polar);
    auto cartesian = make();
    setReal(*cartesian, ids.getXId(), 9);
    load(*cartesian, polarState);
    EXPECT_EQ(fieldsOf(*cartesian), fieldsOf(*polar));
}

TEST_F(ProcessorState, LoadingTellsEveryoneOnceAndEveryValueReachesTheDispatch)
{
    auto source = make();
    use(*source);
    const auto saved = save(*source);

    auto p = make();
    Notifications n;
    // Registered after construction, so the counts below come from the loads alone.
    p->addProcessorListener(&n);
    p->addIOListener(&n);
    load(*p, saved);
    ASSERT_EQ(n.refreshes.size(), 35u); // unchanged values too
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(n.refreshes[std::size_t(i)], juce::String(i));
    EXPECT_EQ(n.loaded, 1);
    // The output format is not one of the 35 parameters and has its own notification. It goes from
    // the default 2 to 38 here.
    EXPECT_EQ(n.formats, 1);

    load(*p, saved);
    // The second load changes no value and still reports each of the 35 parameters again: 2 x 35 =
    // 70.
    EXPECT_EQ(n.refreshes.size(), 70u);
    EXPECT_EQ(n.loaded, 2);
    p->removeProcessorListener(&n);
    p->removeIOListener(&n);
}

TEST_F(ProcessorState, ParameterChangesTellTheListenersOnce)
{
    for (int edition : {0, 1}) {
        auto p = make(edition);
        Notifications n;
        p->addProcessorListener(&n);
        const auto& keys = p->getParameterKeys();
        for (const auto& key : keys) {
            key.parameter->setValueNotifyingHost(0.9f);
            // The repeat of the same value must stay silent, which is why the count below equals
            // the number of keys and not twice that.
            key.parameter->setValueNotifyingHost(0.9f);
        }
        ASSERT_EQ(n.refreshes.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(n.refreshes[i], keys[i].parameter->paramID);
        p->removeProcessorListener(&n);
    }
}

TEST_F(ProcessorState, BlobsThatAreNotOursChangeNothing)
{
    auto p = make();
    use(*p);
    const auto before = save(*p);
    const auto fieldsBefore = fieldsOf(*p);
    Notifications n;
    p->addProcessorListener(&n);
    p->addIOListener(&n);

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("SOMEONEELSE"), foreign);
    juce::MemoryBlock junk(1000);
    // A constant seed gives the same junk on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (std::size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = char(random());
    // Our own element, but as bare text without the binary header, so it must be refused as well.
    const std::string plainXml = "<HALVOXPLUGINSTATE MasterGain=\"0\"/>";
    const auto deep = test::deeplyNestedStateBlob("<HALVOXPLUGINSTATE MasterGain=\"0\">", 500000);

    // Moves the clock to the time of the refused loads. Had one of them counted as a load, the
    // program change further down would come 0 ms after it and be turned down.
    p->now = 200000;
    p->setStateInformation(nullptr, 0);
    p->setStateInformation(before.getData(), 0);
    // Seven bytes are too few even for the eight-byte header, so the length field cannot be read
    // in full.
    p->setStateInformation(before.getData(), 7);
    p->setStateInformation(before.getData(), 60); // cut inside the element
    p->setStateInformation(foreign.getData(), int(foreign.getSize()));
    p->setStateInformation(junk.getData(), int(junk.getSize()));
    p->setStateInformation(plainXml.data(), int(plainXml.size()));
    p->setStateInformation(deep.getData(), int(deep.getSize()));

    // These comparisons come before the program change below, which alters the values itself.
    EXPECT_EQ(fieldsOf(*p), fieldsBefore);
    EXPECT_EQ(textOf(save(*p)), textOf(before));
    EXPECT_TRUE(n.refreshes.empty());
    EXPECT_EQ(n.loaded, 0);
    EXPECT_EQ(n.formats, 0);
    // None of them started the program-change guard.
    p->setCurrentProgram(7);
    EXPECT_EQ(p->getCurrentProgram(), 7);
    p->removeProcessorListener(&n);
    p->removeIOListener(&n);
}

// JUCE's binary XML framing around any text, as a project file could hold it.
juce::MemoryBlock framed(const std::string& text)
{
    juce::MemoryBlock blob;
    {
        // The stream trims the block to the bytes written when it is destroyed, so the inner scope
        // has to end before the block is returned. The length field counts the text alone: five
        // characters give 14 bytes in total with 5 in the header.
        juce::MemoryOutputStream out(blob, false);
        out.writeInt(0x21324356);
        out.writeInt(int(text.size()));
        out.write(text.data(), text.size());
        out.writeByte(0);
    }
    return blob;
}

// Every host parameter holds a value in 0..1 and every field of the parameter set is finite.
void expectSane(HalvoxAudioProcessor& p, const Fields& fields, const std::string& what)
{
    for (const auto& key : p.getParameterKeys()) {
        const float v = key.parameter->getValue();
        // Written as a positive range test so that NaN fails it too, since both comparisons are
        // false for NaN.
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << what << " " << key.key << " " << v;
    }
    for (const auto& [name, value] : fields)
        EXPECT_TRUE(std::isfinite(value)) << what << " " << name;
}

TEST_F(ProcessorState, HostileBlobsAreRefusedOrLoadedNeverCrashOrHang)
{
    auto p = make();
    use(*p);
    const auto real = save(*p);
    const std::string realText = textOf(real);
    // Left open on purpose. Each blob adds its own attributes, body or ending.
    const std::string root = "<HALVOXPLUGINSTATE";

    std::vector<std::pair<std::string, juce::MemoryBlock>> blobs;
    const auto add = [&blobs](std::string name, juce::MemoryBlock blob) { blobs.emplace_back(std::move(name), std::move(blob)); };
    // The texts that made JUCE's parser read out of bounds, loop for ever or overflow.
    add("latin-1 byte", framed(root + ">\xe9"));
    add("pi inside an element", framed("<A><?x?> b"));
    add("pi inside our element", framed(root + "><?x?> b"));
    // Must remain the fourth entry, because the end of this test takes it by position as blobs[3].
    add("huge exponent", framed(root + " Azimuth=\"1e99999999999\" Distance=\"-1e99999999999\" OutputMode=\"1e99999999999\" "
                                       "xyPadView=\"99999999999999999999\"/>"));
    add("huge character reference", framed(root + " Azimuth=\"&#99999999999;\"/>"));
    add("comment", framed(root + "><!-- c --></HALVOXPLUGINSTATE>"));
    add("doctype", framed("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"&#38;#60;\">]>" + root + " Azimuth=\"&e;\"/>"));
    // A real state with a non-ASCII value, cut inside its two-byte character.
    {
        // Removes the last two characters to make room for one more attribute, which relies on the
        // saved text ending in "/>".
        const std::string accented = realText.substr(0, realText.size() - 2) + " Note=\"caf\xc3\xa9\"/>";
        add("accented", framed(accented));
        // The offset finds the first byte of the accented letter and the + 1 keeps just that byte,
        // so the text ends halfway through a UTF-8 sequence.
        add("cut in a character", framed(accented.substr(0, accented.find("\xc3\xa9") + 1)));
    }
    // Every truncation of a real state, with its length field left as it was and made to fit.
    for (std::size_t cut = 0; cut < real.getSize(); ++cut) {
        // With cut at 20 this blob holds 12 characters of text while its header still promises the
        // full length. The fitted one below holds the same 12 and says so. Up to 8 there is no
        // text yet, so only the raw form is added.
        add("cut " + std::to_string(cut), juce::MemoryBlock(real.getData(), cut));
        if (cut > 8)
            add("cut fitted " + std::to_string(cut), framed(realText.substr(0, std::min(realText.size(), cut - 8))));
    }
    // Random bytes, alone and behind a valid header.
    std::mt19937 random(29);
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 599, so an empty blob can occur as well.
        std::string bytes(std::size_t(random() % 600), '\0');
        for (auto& b : bytes)
            b = char(random());
        add("random " + std::to_string(i), juce::MemoryBlock(bytes.data(), bytes.size()));
        add("random framed " + std::to_string(i), framed(root + " " + bytes));
        // One byte of the real text changed.
        std::string flipped = realText;
        flipped[random() % flipped.size()] = char(random());
        add("flipped " + std::to_string(i), framed(flipped));
    }
    // Deeply nested and huge.
    add("nested", test::deeplyNestedStateBlob((root + " MasterGain=\"0\">").c_str(), 1000000));
    add("huge attribute", framed(root + " Azimuth=\"" + std::string(8 << 20, '1') + "\"/>"));
    {
        std::string many = root;
        for (int i = 0; i < 200000; ++i)
            many += " a" + std::to_string(i) + "=\"1\"";
        add("many attributes", framed(many + "/>"));
    }
    add("huge spaces", framed(root + std::string(16 << 20, ' ') + "/>"));

    p->setPlayConfigDetails(2, 2, 48000, 480);
    for (const auto& [name, blob] : blobs) {
        // One processor takes the blobs one after another, so a blob that loads leaves its values
        // in place for the next. The checks run after each one, and the loop stops at the first
        // failure so that the message names the blob that caused it.
        ASSERT_NO_THROW(p->setStateInformation(blob.getData(), int(blob.getSize()))) << name;
        expectSane(*p, fieldsOf(*p), name);
        if (testing::Test::HasFailure())
            break;
    }
    // The last state that loaded still plays.
    p->prepareToPlay(48000, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block) {
        juce::AudioBuffer<float> buffer(2, 480);
        buffer.clear();
        // An impulse in every block makes the loaded values act on a real signal, as silence alone
        // could hide a bad gain or filter.
        buffer.setSample(0, 10, 0.5f);
        p->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 480; ++s)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, s)));
    }
    p->releaseResources();

    // The hostile numbers of an otherwise good element take their defaults.
    auto q = make();
    load(*q, blobs[3].second);
    EXPECT_EQ(fieldsOf(*q).at("azimuth"), 0.0f);
    EXPECT_EQ(fieldsOf(*q).at("distance"), 3.0f);
    EXPECT_EQ(fieldsOf(*q).at("outputFormat"), 2.0f);
    EXPECT_EQ(q->getXYPadState().view(), 2u);
}

TEST_F(ProcessorState, SaveLoadSaveIsByteIdenticalForAnyValues)
{
    auto source = make();
    auto target = make();
    std::mt19937 random(41);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Ends the run after five mismatches, so that a broken round trip does not print hundreds of
    // long texts.
    int differing = 0;
    for (int round = 0; round < 800 && differing < 5; ++round) {
        for (const auto& key : source->getParameterKeys())
            key.parameter->setValueNotifyingHost(unit(random));
        const auto first = save(*source);
        // The target keeps its values from the round before, so this also shows that a load
        // replaces them completely. Its own output is then loaded back to show that the text has
        // settled and does not drift.
        load(*target, first);
        const auto second = save(*target);
        load(*target, second);
        const auto third = save(*target);
        EXPECT_EQ(textOf(second), textOf(first)) << round;
        EXPECT_EQ(textOf(third), textOf(first)) << round;
        differing += textOf(second) != textOf(first);
    }

    // Texts from elsewhere: one the parameter's range cannot hold exactly, one that is no plain number.
    juce::XmlElement state("HALVOXPLUGINSTATE");
    state.setAttribute("DistanceScale", "0.0991395263672");
    state.setAttribute("LeftWall", "\t4/0.36666667461395263672");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);
    load(*target, blob);
    const auto once = save(*target);
    const auto element = juce::AudioProcessor::getXmlFromBinary(once.getData(), int(once.getSize()));
    EXPECT_EQ(element->getStringAttribute("DistanceScale"), "0.0991395263672");
    // Here the loaded text is not kept. The save writes a plain number in its place, and that
    // number must load back to the same wall value, which the last lines check.
    EXPECT_TRUE(isPlainNumber(element->getStringAttribute("LeftWall").toStdString()));
    const auto leftWall = fieldsOf(*target).at("leftWall");
    load(*target, once);
    EXPECT_EQ(textOf(save(*target)), textOf(once));
    EXPECT_EQ(fieldsOf(*target).at("leftWall"), leftWall);
}

TEST_F(ProcessorState, HostileValuesAreClampedAndTheAudioStaysFinite)
{
    // The stored numbers are on the 0..1 scale, so -7 and 1e38 lie far outside it. Finite numbers
    // are expected to clamp to the nearer end, while NaN and infinity take the default, because
    // NaN fails every ordered comparison and a clamp alone may let it through.
    juce::XmlElement state("HALVOXPLUGINSTATE");
    state.setAttribute("OutputMode", "nan");
    state.setAttribute("CoordinateSystem", "7");
    state.setAttribute("Azimuth", "nan");
    state.setAttribute("Elevation", "-1e30");
    state.setAttribute("Distance", "1e38");
    state.setAttribute("VirtualAcoustics", "nan");
    state.setAttribute("MasterGain", "nan");
    state.setAttribute("DirectGain", "-1e30");
    state.setAttribute("Clarity", "NaN");
    state.setAttribute("StereoWidth", "inf");
    state.setAttribute("RoomSize", "-7");
    state.setAttribute("xyPadView", "12");
    state.setAttribute("xyPadZoom", "-3");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);

    auto p = make();
    p->setPlayConfigDetails(2, 2, 48000, 480);
    ASSERT_NO_THROW(load(*p, blob));
    const auto f = fieldsOf(*p);
    for (const auto& [name, value] : f)
        EXPECT_TRUE(std::isfinite(value)) << name;
    EXPECT_EQ(f.at("outputFormat"), 2.0f);
    EXPECT_EQ(f.at("mode"), 0.0f);              // 7 clamps to 1: polar
    EXPECT_EQ(f.at("azimuth"), 0.0f);           // NaN: the default
    EXPECT_EQ(f.at("elevation"), -90.0f);       // clamped to the bottom
    // 1e38 is still finite as a float and so clamps to 1, the top of the range, which is 30 here.
    EXPECT_NEAR(f.at("distance"), 30.0f, 1e-4f);
    EXPECT_EQ(f.at("roomType"), 5.0f);
    EXPECT_EQ(f.at("masterGain"), 0.0f);
    EXPECT_EQ(f.at("directGain"), -96.0f);
    EXPECT_EQ(f.at("clarity"), 0.0f);
    EXPECT_EQ(f.at("stereoWidth"), 60.0f);      // inf: the default
    EXPECT_EQ(f.at("roomSize"), 50.0f);
    // View 12 ends as 2 and zoom -3 as 0. The zoom is clamped, since its default would have been
    // 2.
    EXPECT_EQ(p->getXYPadState(), XYPadState::of(2, 0));

    p->prepareToPlay(48000, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block) {
        juce::AudioBuffer<float> buffer(2, 480);
        buffer.clear();
        // Two silent blocks come first, then a single impulse, then 17 more silent blocks in which
        // anything it left in the processing can still surface.
        if (block == 2)
            buffer.setSample(0, 10, 0.5f);
        p->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 480; ++s)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, s))) << block << " " << c << " " << s;
    }
    p->releaseResources();
}

TEST_F(ProcessorState, MissingValuesTakeTheirDefaults)
{
    auto p = make();
    use(*p);
    const auto xyBefore = p->getXYPadState();
    juce::XmlElement empty("HALVOXPLUGINSTATE");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(empty, blob);
    load(*p, blob);
    auto reference = make();
    EXPECT_EQ(fieldsOf(*p), fieldsOf(*reference)); // binaural, like a new instance
    // The pad differs from the parameters: without its attributes in the element it keeps the view
    // and zoom it had.
    EXPECT_EQ(p->getXYPadState(), xyBefore);
}

TEST_F(ProcessorState, ProgramsWaitFiveHundredMillisecondsAfterALoad)
{
    auto p = make();
    const auto state = save(*p);
    // The load is stamped with this time. At 1499 only 499 ms have passed and the change is
    // dropped; at 1500 it is exactly 500 and goes through.
    p->now = 1000;
    load(*p, state);
    p->now = 1499;
    p->setCurrentProgram(1);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(fieldsOf(*p).at("roomType"), 5.0f);
    p->now = 1500;
    p->setCurrentProgram(1);
    EXPECT_EQ(p->getCurrentProgram(), 1);
    EXPECT_EQ(fieldsOf(*p).at("roomType"), 2.0f);
    EXPECT_NEAR(fieldsOf(*p).at("topWall"), 20.8f, 1e-4f);
    // A load does not move the current program.
    p->now = 5000;
    // The values return to the saved ones, but the program number stays at 1, so number and values
    // need not match after a load.
    load(*p, state);
    EXPECT_EQ(p->getCurrentProgram(), 1);
    p->now = 5499;
    p->setCurrentProgram(4);
    EXPECT_EQ(p->getCurrentProgram(), 1);
}

TEST_F(ProcessorState, ProgramOperationsPerEditionAndWrapper)
{
    auto korvo = make(0);
    EXPECT_EQ(korvo->getNumPrograms(), 47);
    EXPECT_EQ(korvo->getProgramName(9), "Large Room ");
    EXPECT_EQ(korvo->getProgramName(46), "String Plate");
    EXPECT_EQ(korvo->getProgramName(47), "");
    EXPECT_EQ(korvo->getProgramName(-1), "");
    korvo->changeProgramName(9, "Renamed");
    EXPECT_EQ(korvo->getProgramName(9), "Large Room ");
    // One past the last program, 46. The clock stands at 100000 with no load done, so the index is
    // the reason for the refusal and not the wait.
    korvo->setCurrentProgram(47);
    EXPECT_EQ(korvo->getCurrentProgram(), 0);

    auto tesso = make(1);
    EXPECT_EQ(tesso->getNumPrograms(), 19);
    tesso->setCurrentProgram(2); // Recording Hall
    EXPECT_EQ(fieldsOf(*tesso).at("roomType"), 4.0f);
    EXPECT_NEAR(fieldsOf(*tesso).at("reflectionLowPass"), 7000.0f, 0.01f);

    for (auto [wrapper, programs] : {std::pair{juce::AudioProcessor::wrapperType_VST3, 0},
                                     std::pair{juce::AudioProcessor::wrapperType_AAX, 47}}) {
        // Applies to processors made after this call, so it is set just before the processor and
        // put back right after. Left in place, it would leak into later tests.
        juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
        auto p = make();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_EQ(p->getNumPrograms(), programs);
        setReal(*p, p->getParameterIds().getMasterGainId(), -3);
        p->setCurrentProgram(0);
        // Program 0 puts the gain back to 0 where programs exist. Without programs the call must
        // do nothing, so the -3 stays.
        EXPECT_EQ(p->getParameterSet().getMasterGain(), programs ? 0.0f : -3.0f);
        EXPECT_EQ(p->getProgramName(0), programs ? "Default" : "");
    }
}

TEST_F(ProcessorState, BusLayoutsFollowTheWrapper)
{
    using Set = juce::AudioChannelSet;
    // Builds a layout with exactly one input and one output bus.
    auto layoutOf = [](const Set& in, const Set& out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        return layout;
    };
    // Made with no wrapper type set, so the two checks below describe the undefined wrapper.
    auto vst3 = make();
    EXPECT_TRUE(vst3->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::discreteChannels(16))));
    EXPECT_FALSE(vst3->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::discreteChannels(13))));

    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    auto aax = make();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    // Twelve speaker channels are accepted from a mono input, whereas eight discrete ones are not.
    // The last check fails on its input, as stereo output is paired with four channels in.
    EXPECT_TRUE(aax->checkBusesLayoutSupported(layoutOf(Set::mono(), Set::create7point1point4())));
    EXPECT_FALSE(aax->checkBusesLayoutSupported(layoutOf(Set::stereo(), Set::discreteChannels(8))));
    EXPECT_FALSE(aax->checkBusesLayoutSupported(layoutOf(Set::quadraphonic(), Set::stereo())));
}

} // namespace
