#include "HostRun.h"

#include "support/PanelLayout.h"

#include "data/Hrir.h"
#include "data/HrirReader.h"
#include "data/Wav.h"
#include "engine/EngineFactory.h"
#include "parameters/ParameterSet.h"
#include "reverb/ReverbFilter.h"
#include "spatial/SpatialProcessorFactory.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace halvox;
using hosttest::Report;
using hosttest::Scenario;

// The host parameters the plug-in of this build offers; its own "Bypass" is the host's
// bypass, so JUCE adds none.
constexpr int hostParametersOfThisBuild = 35;
constexpr int ownBypassIndex = 28;

// Two folders to stand in for /opt in the children: one without the plug-in's data folder
// and one whose "Orlem/HalvoxKORVO2" holds freshly generated data files.
class VST3Host : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new juce::File(juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getNonexistentChildFile("halvox-host-opt", "", false));
        root->getChildFile("empty").createDirectory();
        const auto data = root->getChildFile("data").getChildFile("Orlem").getChildFile("HalvoxKORVO2");
        data.createDirectory();
        juce::String source = juce::SystemStats::getEnvironmentVariable("HALVOX_TEST_DATA_DIR", {});
        if (source.isEmpty()) {
            juce::ChildProcess builder;
            if (builder.start(juce::StringArray{HALVOX_HVXDATA, data.getFullPathName()})) {
                builder.readAllProcessOutput();
                builder.waitForProcessToFinish(300000);
            }
            dataFolder = new std::string(data.getFullPathName().toStdString());
        } else {
            for (const auto& f : juce::File(source).findChildFiles(juce::File::findFiles, false, "HVXdata*.dat"))
                f.copyFileTo(data.getChildFile(f.getFileName()));
            dataFolder = new std::string(source.toStdString());
        }
    }
    static void TearDownTestSuite()
    {
        root->deleteRecursively();
        delete root;
        delete dataFolder;
    }

    static std::string emptyOpt() { return root->getChildFile("empty").getFullPathName().toStdString(); }
    static std::string dataOpt() { return root->getChildFile("data").getFullPathName().toStdString(); }

    static Report run(Scenario s)
    {
        Report r = hosttest::runScenario(s);
        return r;
    }

    static bool isolated(const Report& r)
    {
        return r.exitCode != 3;
    }

    static juce::File* root;
    static std::string* dataFolder;
};

juce::File* VST3Host::root = nullptr;
std::string* VST3Host::dataFolder = nullptr;

#define REQUIRE_ISOLATION(report)                                                                                  \
    if (!isolated(report))                                                                                         \
    GTEST_SKIP() << "no private mount namespace here: " << report.get("isolation")

TEST_F(VST3Host, LoadsWithItsIdentityParametersAndLatency)
{
    Scenario s;
    s.optFolder = emptyOpt();
    const Report r = run(s);
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log << r.get("error");
    EXPECT_EQ(r.get("types"), "1");
    EXPECT_EQ(r.get("name"), "Halvox Korvo 2");
    EXPECT_EQ(r.get("manufacturer"), "Orlem");
    EXPECT_EQ(r.get("version"), "2.1.0.1");
    EXPECT_EQ(r.get("category"), "Spatial|Fx|Ambisonics");
    EXPECT_EQ(r.get("format"), "VST3");
    EXPECT_EQ(r.get("instrument"), "0");
    EXPECT_EQ(r.get("acceptsMidi"), "0");
    EXPECT_EQ(r.get("producesMidi"), "0");
    EXPECT_EQ(r.get("tail"), "0");
    EXPECT_EQ(r.get("inputBusDefault"), "2");
    EXPECT_EQ(r.get("outputBusDefault"), "16"); // third-order Ambisonics for an unknown host
    EXPECT_EQ(r.get("parameters"), std::to_string(hostParametersOfThisBuild)) << r.get("parameterNames");
    EXPECT_EQ(r.get("bypassIndex"), std::to_string(ownBypassIndex));
    EXPECT_EQ(juce::StringArray::fromTokens(juce::String(r.get("parameterNames")), "|", "")[ownBypassIndex], "Bypass");
    EXPECT_EQ(r.get("layoutAccepted"), "1");
    EXPECT_EQ(r.get("latencyBeforePrepare"), "0");
    EXPECT_EQ(r.get("latency"), "512");
}

TEST_F(VST3Host, LatencyIsTheInternalBlockTheHostIsToldAbout)
{
    struct Case {
        int block, latency;
    };
    // Mended: host blocks of 2^20 (and more, which JUCE's wrapper itself cannot allocate
    // for) stop at the largest internal block.
    for (const Case c : {Case{1, 2}, Case{480, 512}, Case{512, 1024}, Case{1000, 1024}, Case{1 << 20, 32768}}) {
        Scenario s;
        s.optFolder = emptyOpt();
        s.block = c.block;
        const Report r = run(s);
        REQUIRE_ISOLATION(r);
        ASSERT_EQ(r.exitCode, 0) << r.log;
        EXPECT_EQ(r.get("latency"), std::to_string(c.latency)) << c.block;
    }
}

TEST_F(VST3Host, WithoutDataFilesTheOutputIsSilent)
{
    Scenario s;
    s.name = "render";
    s.optFolder = emptyOpt();
    const Report r = run(s);
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ASSERT_EQ(r.output.size(), 2u);
    for (const auto& channel : r.output) {
        ASSERT_EQ(channel.size(), std::size_t(s.blocks * s.block));
        for (float v : channel)
            ASSERT_EQ(v, 0.0f);
    }
}

// Bypassed, the output is the input delayed by exactly B. Mended: with more outputs than
// inputs (the 2-in/16-out default) the output-only channels played back what the host had
// left in them, block after block; they are silent now, also after a block-size change.
TEST_F(VST3Host, BypassGivesTheInputDelayedByExactlyB)
{
    struct Case {
        int outputs, firstBlock;
        bool garbage;
    };
    for (const Case c : {Case{2, 0, false}, Case{16, 256, true}})
        for (const std::string& opt : {emptyOpt(), dataOpt()}) {
            Scenario s;
            s.name = "render";
            s.optFolder = opt;
            s.outputs = c.outputs;
            s.firstBlock = c.firstBlock;
            s.garbage = c.garbage;
            s.bypass = true;
            s.ramp = true;
            const Report r = run(s);
            REQUIRE_ISOLATION(r);
            ASSERT_EQ(r.exitCode, 0) << r.log;
            ASSERT_EQ(r.output.size(), std::size_t(c.outputs));
            const int b = 512;
            // After the 50 ms ramp (2400 samples at 48 kHz) the output is the dry input, bit for bit.
            for (long t = 2400 + 2 * s.block; t < long(r.output[0].size()); ++t)
                for (int ch = 0; ch < c.outputs; ++ch)
                    ASSERT_EQ(r.output[std::size_t(ch)][std::size_t(t)], ch < 2 ? hosttest::renderInput(s, ch, t - b) : 0.0f)
                        << opt << " " << c.outputs << " outputs, channel " << ch << " sample " << t;
        }
}

// The core engine's own rendering of the same input, for the plug-in's default settings:
// the plug-in feeds its engine the input times 2.35 at 0 dB master gain.
std::vector<std::vector<float>> coreRendering(const Scenario& s, const std::string& folder)
{
    juce::ScopedNoDenormals noDenormals;
    velk::ParameterSet parameters;
    boost::any clarity = velk::ExtraParameterSet(velk::ClarityValue(0.0f));
    velk::Hrir hrir(std::make_unique<velk::HrirReader>(std::make_unique<velk::file::WavFactory>(),
                                                       velk::upsampleByZeroInsertion));
    EngineFactory factory(100, std::make_unique<velk::SpatialProcessorFactory>(),
                          std::make_unique<velk::ReverbFilterFactory>(), hrir, parameters, clarity);
    std::unique_ptr<velk::IEngine> engine;
    factory.create(engine, 512, s.sampleRate, std::uint64_t(s.inputs), folder);

    std::vector<std::vector<float>> out{std::size_t(s.outputs)};
    std::vector<std::vector<float>> inBlock(std::size_t(s.inputs), std::vector<float>(std::size_t(s.block)));
    std::vector<std::vector<float>> outBlock(std::size_t(s.outputs), std::vector<float>(std::size_t(s.block)));
    std::vector<float*> inPointers, outPointers;
    for (auto& c : inBlock)
        inPointers.push_back(c.data());
    for (auto& c : outBlock)
        outPointers.push_back(c.data());
    for (int b = 0; b < s.blocks; ++b) {
        for (int c = 0; c < s.inputs; ++c)
            for (int i = 0; i < s.block; ++i)
                inBlock[std::size_t(c)][std::size_t(i)] = 2.35f * hosttest::renderInput(s, c, long(b) * s.block + i);
        for (auto& c : outBlock)
            std::fill(c.begin(), c.end(), 0.0f);
        auto input = velk::MultichannelBuffer::borrow(inPointers.data(), std::uint64_t(s.inputs), std::uint64_t(s.block));
        auto output = velk::MultichannelBuffer::borrow(outPointers.data(), std::uint64_t(s.outputs), std::uint64_t(s.block));
        engine->process(input, output);
        for (int c = 0; c < s.outputs; ++c)
            out[std::size_t(c)].insert(out[std::size_t(c)].end(), outBlock[std::size_t(c)].begin(),
                                       outBlock[std::size_t(c)].end());
    }
    return out;
}

TEST_F(VST3Host, WithDataFilesAnImpulseComesOutAsTheCoreEngineRendersIt)
{
    Scenario s;
    s.name = "render";
    s.optFolder = dataOpt();
    s.blocks = 60;
    const Report r = run(s);
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ASSERT_EQ(r.output.size(), 2u);
    const auto expected = coreRendering(s, *dataFolder);

    double energy = 0.0;
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (std::size_t t = 0; t < expected[0].size(); ++t) {
            const float want = expected[std::size_t(c)][t];
            ASSERT_NEAR(r.output[std::size_t(c)][t], want, 1e-5f + 1e-4f * std::fabs(want)) << c << " " << t;
            energy += double(want) * want;
            peak = std::max(peak, std::fabs(want));
        }
    EXPECT_GT(energy, 1e-6); // something was rendered
    // Nothing audible before B samples after the impulse (the transforms leave round-off
    // dust in the block before it).
    long first = -1;
    for (int c = 0; c < 2; ++c)
        for (std::size_t t = 0; t < expected[0].size(); ++t)
            if (std::fabs(r.output[std::size_t(c)][t]) > 1e-3f * peak && (first < 0 || long(t) < first))
                first = long(t);
    EXPECT_GE(first, s.impulseAt + 512);
    EXPECT_LT(first, s.impulseAt + 512 + 100);
}

// Mended: one NaN from host automation broke an instance for good (the output stayed
// non-finite, a state saved then lost the value). Every parameter set to NaN, +inf and -inf,
// then to a valid value, through the built VST3: the output stays finite, the host reads the
// last finite value back, and once the valid value has ramped in the output matches an
// instance given only the valid value (structural parameters rebuild the engine in their own
// time, so for those the sound is not compared) and both save the same values.
void expectNonFiniteAutomationChangesNothing(const Report& r)
{
    const std::vector<std::string> structural{"Virtual Acoustics", "Reverb", "Reflection", "Performance Mode",
                                              "Real-time Auralization"};
    for (int i = 0; i < hostParametersOfThisBuild; ++i) {
        const auto fields = juce::StringArray::fromTokens(juce::String(r.get("p" + std::to_string(i))), ",", "");
        ASSERT_EQ(fields.size(), 6) << i;
        const std::string name = fields[0].toStdString();
        SCOPED_TRACE(name);
        EXPECT_EQ(fields[1], "1") << "finite output";
        EXPECT_EQ(fields[2], "1") << "the host reads the last finite value back";
        if (std::find(structural.begin(), structural.end(), name) == structural.end()) {
            EXPECT_LT(fields[3].getDoubleValue(), -80.0) << "output against the clean instance, dB";
        }
        EXPECT_EQ(fields[4], "1") << "the same values as the clean instance " << r.get("d" + std::to_string(i));
        EXPECT_EQ(fields[5], "1") << "the same saved state as the clean instance " << r.get("s" + std::to_string(i));
    }
}

Scenario nonFinite(int format, int outputs)
{
    Scenario s;
    s.name = "nonfinite";
    s.inputs = 1;
    s.outputs = outputs;
    s.outputFormat = format;
    return s;
}

#define EXPECT_NON_FINITE_AUTOMATION_CHANGES_NOTHING(format, outputs)                                           \
    do {                                                                                                       \
        Scenario s = nonFinite(format, outputs);                                                               \
        s.optFolder = dataOpt();                                                                               \
        const Report r = run(s);                                                                               \
        REQUIRE_ISOLATION(r);                                                                                  \
        ASSERT_EQ(r.exitCode, 0) << r.log << r.get("error");                                                   \
        expectNonFiniteAutomationChangesNothing(r);                                                            \
    } while (false)

TEST_F(VST3Host, NonFiniteAutomationChangesNothingBinaural) { EXPECT_NON_FINITE_AUTOMATION_CHANGES_NOTHING(2, 2); }
TEST_F(VST3Host, NonFiniteAutomationChangesNothingThirdOrderAmbix) { EXPECT_NON_FINITE_AUTOMATION_CHANGES_NOTHING(6, 16); }
TEST_F(VST3Host, NonFiniteAutomationChangesNothingSevenOne) { EXPECT_NON_FINITE_AUTOMATION_CHANGES_NOTHING(31, 8); }

TEST_F(VST3Host, SavedStateLoadsIntoFreshAndUsedInstancesAndSavesTheSame)
{
    Scenario s;
    s.name = "state";
    s.optFolder = emptyOpt();
    const Report r = run(s);
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log << r.get("error");
    EXPECT_EQ(r.get("freshDiffers"), "1");
    EXPECT_EQ(r.get("freshSavesTheSame"), "1");
    EXPECT_EQ(r.get("usedSavesTheSame"), "1");
    EXPECT_EQ(r.get("freshValues"), r.get("savedValues"));
    EXPECT_EQ(r.get("usedValues"), r.get("savedValues"));
    EXPECT_EQ(juce::StringArray::fromTokens(juce::String(r.get("savedValues")), ",", "").size(),
              hostParametersOfThisBuild);
}

// The plug-in's own window in a host, on a virtual display: its size from the scale in the
// preferences file, a host change redraws only the control of that parameter, the warning
// overlay darkens the window while the plug-in has no data, and it opens again after closing.
class VST3HostWindow : public VST3Host {
protected:
    static Report openWindow(const std::string& opt, double scale, const std::string& picture)
    {
        Scenario s;
        s.name = "editor";
        s.optFolder = opt;
        s.scale = scale;
        s.picture = (juce::File(HALVOX_PICTURE_DIR).getChildFile(picture)).getFullPathName().toStdString();
        juce::File(HALVOX_PICTURE_DIR).createDirectory();
        return run(s);
    }
    void SetUp() override
    {
        if (std::string(HALVOX_XVFB_RUN).empty())
            GTEST_SKIP() << "no virtual display";
    }
};

TEST_F(VST3HostWindow, OpensAtItsSizeCoversItselfWithoutDataAndOpensAgain)
{
    const Report r = openWindow(dataOpt(), 1.0, "vst3-window.png");
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log << r.get("error");
    EXPECT_EQ(r.get("width"), "960");
    EXPECT_EQ(r.get("height"), "444");
    EXPECT_EQ(r.get("reopenedwidth"), "960");
    EXPECT_EQ(r.get("reopenedheight"), "444");
    ASSERT_EQ(r.get("captured"), "1");

    const Report overlay = openWindow(emptyOpt(), 1.0, "vst3-window-overlay.png");
    ASSERT_EQ(overlay.exitCode, 0) << overlay.log;
    EXPECT_GT(std::stof(r.get("reverbSwitch")), 0.5f);
    EXPECT_LT(std::stof(overlay.get("reverbSwitch")), 0.25f);
}

// What the window's refresh redraws after one parameter changes, as names of the layout
// table.
using Names = std::vector<std::string>;

Names join(std::initializer_list<Names> parts)
{
    Names all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A slider presenter: the slider and its value box.
Names slider(const std::string& name) { return {name, name + " box"}; }

// The pad draws the source's marker, the stereo points, the coordinate labels and the walls.
const Names pad{"xy pad"};
const Names walls = join({slider("top slider"), slider("left slider"), slider("right slider"),
                          slider("bottom slider"), slider("front slider"), slider("back slider")});
// The reverb switch shows whether the reverb is active and enables its three controls.
const Names reverb =
    join({{"toggle reverb"}, slider("ReverbLevel"), slider("ReverbLowPass"), slider("ReverbHighPass")});
// Real-time auralization (with reflections active) enables the walls and the pad's wall lines.
const Names realtime = join({{"toggle realtime auralization"}, walls, pad});
// The reflections switch enables its three controls and the real-time auralization toggle,
// and with it the walls.
const Names reflections = join({{"toggle reflections"}, slider("ReflectionLevel"), slider("ReflectionLowPass"),
                                slider("ReflectionHighPass"), realtime});
// The room type decides whether reverb and reflections are active.
const Names room = join({{"RoomPreset"}, reverb, reflections});

struct HostChange {
    const char* parameter; // as the host names it
    float normalised;
    Names redrawn;          // each of these changes
    Names mayRedraw = {};   // these may change too; nothing else does
};

// In order: each one starts from what the ones before left (cartesian, a recording hall,
// reverb and reflections on, real-time auralization off, at first). A position lands on
// the pad, and the refresh writes azimuth, elevation and distance from it: those whose
// value the change moves are redrawn, the others may be. A disabled slider keeps its knob
// or thumb and loses its lights, so the sliders a switch enables are first given values
// that show lights.
const std::vector<HostChange>& hostChanges()
{
    static const std::vector<HostChange> changes{
        {"Occlusion", 1.0f, slider("occlusion")},
        {"Master Gain", 0.3f, slider("master gain")},
        {"Room Size", 0.2f, slider("RoomSize")},
        {"Reverb High Pass", 0.5f, slider("ReverbHighPass")},
        {"Reflection High Pass", 0.5f, slider("ReflectionHighPass")},
        // X 12 m from the front: azimuth and distance move, elevation stays 0.
        {"X", 0.7f, join({pad, slider("azimuth"), slider("distance")}), slider("elevation")},
        // Y 3 m up: the top view's marker stays, its Y label changes; azimuth stays.
        {"Y", 0.55f, join({pad, slider("elevation"), slider("distance")}), slider("azimuth")},
        {"Real-time Auralization", 1.0f, realtime},
        {"Left Wall", 0.2f, join({slider("left slider"), pad})},
        {"Reverb", 0.0f, reverb},
        {"Reverb", 1.0f, reverb},
        {"Reflection", 0.0f, reflections},
        {"Reflection", 1.0f, reflections},
        {"Performance Mode", 1.0f, {"toggle performance mode"}},
        {"Bypass", 1.0f, {"toggle bypass"}},
        {"Bass Boost", 1.0f, {"toggle bass boost"}},
        // Polar mode enables the three polar sliders and takes the pad's cartesian dragging.
        {"Coordinate System", 1.0f, join({{"toggle cartesian / polar"}, slider("azimuth"), slider("elevation"),
                                          slider("distance")}),
         pad},
        // Azimuth 90 degrees: distance and elevation stay.
        {"Azimuth", 0.75f, join({pad, slider("azimuth")}), join({slider("elevation"), slider("distance")})},
        {"Virtual Acoustics", 0.004f, room}, // "Direct Signal"
        {"Virtual Acoustics", 0.024f, room}, // a concert hall
    };
    return changes;
}

// Whether the pixel at (x, y) changed. Exactly, except on the pad: every refresh writes
// the pad's values again and it repaints as a whole, and JUCE resamples the images under it
// (the panel's and the pad's own backgrounds, drawn at half their size) along spans that
// start where the repainted rectangles start, so the same picture can come out a few levels
// apart at the edges of its rings and dots. Changes of 24 or less per channel are ignored
// there.
bool changed(const juce::Image& before, const juce::Image& after, int x, int y)
{
    const juce::Colour a = before.getPixelAt(x, y), b = after.getPixelAt(x, y);
    const int tolerance = test::panelLayout().at("xy pad").contains(x, y) ? 24 : 0;
    const auto d = [](juce::uint8 p, juce::uint8 q) { return std::abs(int(p) - int(q)); };
    return std::max({d(a.getRed(), b.getRed()), d(a.getGreen(), b.getGreen()), d(a.getBlue(), b.getBlue())}) >
           tolerance;
}

// The views before and after each change side by side, half size: changed pixels in
// magenta, the rectangles the change may touch outlined in green.
void writeChangeSheet(const std::vector<juce::Image>& frames, const std::string& name)
{
    const int columns = 4, w = 480, h = 222;
    const int count = int(frames.size()) - 1;
    juce::Image sheet(juce::Image::RGB, columns * w, ((count + columns - 1) / columns) * (h + 16), true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    for (int i = 0; i < count; ++i) {
        const auto& change = hostChanges()[std::size_t(i)];
        juce::Image marked = frames[std::size_t(i + 1)].createCopy();
        for (int y = 0; y < marked.getHeight(); ++y)
            for (int x = 0; x < marked.getWidth(); ++x)
                if (changed(frames[std::size_t(i)], frames[std::size_t(i + 1)], x, y))
                    marked.setPixelAt(x, y, juce::Colours::magenta);
        {
            juce::Graphics m(marked);
            m.setColour(juce::Colours::lime);
            for (const auto& control : join({change.redrawn, change.mayRedraw}))
                m.drawRect(test::panelLayout().at(control), 1);
        }
        const int x = (i % columns) * w, y = (i / columns) * (h + 16);
        g.drawImage(marked, juce::Rectangle<int>(x, y + 16, w, h).toFloat());
        g.setColour(juce::Colours::white);
        g.drawText(juce::String(change.parameter) + " = " + juce::String(change.normalised, 3),
                   juce::Rectangle<int>(x + 4, y, w - 8, 16), juce::Justification::centredLeft);
    }
    juce::File file = juce::File(HALVOX_PICTURE_DIR).getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(sheet, stream);
}

// One parameter at a time through the host interface, read back from the display at the
// window's next refresh: pixels change in that parameter's control and nowhere but in the
// controls the refresh rules tie to it.
TEST_F(VST3HostWindow, AHostChangeRedrawsOnlyTheControlsTiedToIt)
{
    Scenario s;
    s.name = "editor";
    s.optFolder = dataOpt();
    juce::File(HALVOX_PICTURE_DIR).createDirectory();
    const juce::File frames = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getNonexistentChildFile("halvox-host-frames", "", false);
    frames.createDirectory();
    s.picture = frames.getChildFile("first.png").getFullPathName().toStdString(); // the same as 0.png
    s.frames = frames.getFullPathName().toStdString();
    juce::StringArray writes;
    for (const auto& c : hostChanges())
        writes.add(juce::String(c.parameter) + "=" + juce::String(c.normalised, 6));
    s.writes = writes.joinIntoString("|").toStdString();
    const Report r = run(s);
    std::vector<juce::Image> views;
    for (int i = 0; i <= int(hostChanges().size()); ++i)
        views.push_back(juce::ImageFileFormat::loadFrom(frames.getChildFile(juce::String(i) + ".png")));
    frames.deleteRecursively();
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log << r.get("error");
    ASSERT_EQ(r.get("writesDone"), std::to_string(hostChanges().size())) << "a parameter the host does not name";
    for (const auto& view : views) {
        ASSERT_TRUE(view.isValid());
        ASSERT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 960, 444));
    }
    writeChangeSheet(views, "vst3-host-changes.png");

    for (std::size_t i = 0; i < hostChanges().size(); ++i) {
        const auto& c = hostChanges()[i];
        SCOPED_TRACE(std::string(c.parameter) + " = " + std::to_string(c.normalised));
        const juce::Image& before = views[i];
        const juce::Image& after = views[i + 1];
        const Names allowed = join({c.redrawn, c.mayRedraw});
        std::map<std::string, int> inside;
        int outside = 0;
        juce::Rectangle<int> outsideArea;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x) {
                if (!changed(before, after, x, y))
                    continue;
                bool tied = false;
                for (const auto& name : allowed)
                    if (test::panelLayout().at(name).contains(x, y)) {
                        ++inside[name];
                        tied = true;
                    }
                if (!tied) {
                    ++outside;
                    outsideArea = outsideArea.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                                        : outsideArea.getUnion({x, y, 1, 1});
                }
            }
        for (const auto& name : c.redrawn)
            EXPECT_GT(inside[name], 0) << name << " was not redrawn";
        EXPECT_EQ(outside, 0) << "changed outside the tied controls, within " << outsideArea.toString();
    }
}

TEST_F(VST3HostWindow, OpensAtOneAndAHalfTimesItsSize)
{
    const Report r = openWindow(dataOpt(), 1.5, "vst3-window-scale-1.5.png");
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.get("width"), "1440");
    EXPECT_EQ(r.get("height"), "666");
}

// The Standalone is a process of its own, so it is looked at from outside: its window read
// back from the display. The editor sits in JUCE's 4-pixel window frame, below the
// application's title and notice bars, at 960 x 444; region by region it shows what the
// plug-in's window in a host shows in the same state (no data files, so the warning overlay
// covers both): every control of the layout table in its place.
TEST_F(VST3HostWindow, TheStandaloneShowsTheWindowAtItsSizeWithEveryControlInPlace)
{
    if (std::string(HALVOX_STANDALONE_APP).empty())
        GTEST_SKIP() << "no Standalone in this build";
    const juce::File folder(HALVOX_PICTURE_DIR);
    Scenario s;
    s.name = "standalone";
    s.optFolder = emptyOpt();
    s.picture = folder.getChildFile("standalone-window.png").getFullPathName().toStdString();
    const Report r = run(s);
    REQUIRE_ISOLATION(r);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ASSERT_EQ(r.get("found"), "1") << r.log;
    EXPECT_EQ(r.get("running"), "1");
    EXPECT_EQ(r.get("width"), "968");
    const int height = std::stoi(r.get("height"));
    EXPECT_GE(height, 444 + 8);
    ASSERT_EQ(r.get("captured"), "1");

    const Report hosted = openWindow(emptyOpt(), 1.0, "vst3-window-overlay-for-standalone.png");
    ASSERT_EQ(hosted.exitCode, 0) << hosted.log;
    const juce::Image window = juce::ImageFileFormat::loadFrom(folder.getChildFile("standalone-window.png"));
    const juce::Image reference =
        juce::ImageFileFormat::loadFrom(folder.getChildFile("vst3-window-overlay-for-standalone.png"));
    ASSERT_TRUE(window.isValid());
    ASSERT_EQ(reference.getBounds(), juce::Rectangle<int>(0, 0, 960, 444));
    const juce::Point<int> editor(4, height - 4 - 444);
    // The two windows reach the same picture through different repaints, and JUCE resamples
    // the panel's background along spans that start where each repainted rectangle starts,
    // which leaves a level or two here and there. The overlay dims the panel, so a control
    // one pixel out of place differs by some 30 levels only: 4 levels are let through.
    for (const auto& [name, bounds] : test::panelLayout()) {
        int worst = 0;
        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x) {
                const auto a = window.getPixelAt(editor.x + x, editor.y + y);
                const auto b = reference.getPixelAt(x, y);
                worst = std::max({worst, std::abs(int(a.getRed()) - int(b.getRed())),
                                  std::abs(int(a.getGreen()) - int(b.getGreen())),
                                  std::abs(int(a.getBlue()) - int(b.getBlue()))});
            }
        EXPECT_LE(worst, 4) << name;
    }
}

} // namespace
