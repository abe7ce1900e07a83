// The renderer's command line: options, parameter names, rooms and output formats by name,
// and what it says when something is wrong.

#include "CommandLine.h"
#include "ParameterNames.h"

#include "rooms/VirtualAcoustics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace halvox::render {
namespace {

using velk::IOutputFormat;
using velk::VirtualAcoustics;

// Turns a refusal into text that can be compared. An empty result means that nothing was thrown;
// exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const UsageError& e) {
        return e.what();
    }
    return "";
}

// Mixes the spellings on purpose: long and short options, and values given both as the next
// argument and after an equals sign. The second command line leaves most options out to show the
// defaults.
TEST(CommandLine, ReadsEveryOption)
{
    // Both --set and -s add to the same list, in the order given. Only the first equals sign of
    // --block=64 or --tail=1.5 belongs to the option, while Azimuth=-45 is a value that has its
    // own.
    const Settings s = parseCommandLine({"-f", "7.1.4", "--set", "Azimuth=-45", "-s", "VirtualAcoustics=Warehouse",
                                         "--block=64", "-d", "/data/", "--orbit", "8", "--tail=1.5", "--no-progress",
                                         "in.wav", "out.wav"});
    // The name 7.1.4 stands for format number 40, the same pair as in the format table below.
    EXPECT_EQ(s.format, IOutputFormat::Format{40});
    ASSERT_EQ(s.parameters.size(), 2u);
    EXPECT_EQ(s.parameters[0], (std::pair<std::string, std::string>{"Azimuth", "-45"}));
    EXPECT_EQ(s.parameters[1], (std::pair<std::string, std::string>{"VirtualAcoustics", "Warehouse"}));
    EXPECT_EQ(s.hostBlock, 64u);
    // The trailing slash is dropped: "/data/" is stored as "/data".
    EXPECT_EQ(s.dataFolder, "/data");
    EXPECT_EQ(s.orbitSeconds, 8.0);
    EXPECT_EQ(s.tailSeconds, 1.5);
    EXPECT_EQ(s.progress, Settings::Progress::Off);
    EXPECT_EQ(s.inputPath, "in.wav");
    EXPECT_EQ(s.outputPath, "out.wav");

    // With a test signal there is no input to read, so the single path is the output file and the
    // input path stays empty.
    const Settings t = parseCommandLine({"--test-signal", "3", "--rate", "96000", "demo.wav"});
    EXPECT_EQ(t.testSignalSeconds, 3.0);
    EXPECT_EQ(t.testSignalRate, 96000.0);
    EXPECT_TRUE(t.inputPath.empty());
    EXPECT_EQ(t.outputPath, "demo.wav");
    // From here on the defaults: this command line names no format, block size or data folder.
    EXPECT_EQ(t.format, IOutputFormat::Binaural);
    EXPECT_EQ(t.hostBlock, 512u);
    EXPECT_EQ(t.dataFolder, "/opt/Orlem/HalvoxKORVO2");
}

// Each message is looked for as a part of the whole, so a case may give just the telling words. An
// accepted command line yields an empty text, in which no message is found, so it fails too.
TEST(CommandLine, SaysWhatIsWrong)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Some options have more than one check, and the cases reach each of them. A block of 0 falls
    // below the lower bound and gets the "at least 1" message, while 100000 passes that and is
    // stopped by the limit of 16384. For the rate, 1e300 is far too large, 22050 is a plausible
    // rate that is not on the list, and 48000.5 shows that a rate is not rounded to a supported
    // neighbour.
    const Case cases[] = {
        {{"--bogus", "a", "b"}, "unknown option '--bogus' (halvox-render --help lists the options)"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"a", "b", "--block"}, "--block needs a value"},
        {{"--block", "0", "a", "b"}, "--block needs a number of at least 1"},
        {{"--block", "100000", "a", "b"}, "--block needs a whole number of frames from 1 to 16384"},
        {{"--orbit", "soon", "a", "b"}, "--orbit needs a number"},
        {{"--set", "Azimuth", "a", "b"}, "--set needs NAME=VALUE"},
        {{"--format", "octophonic", "a", "b"}, "unknown output format 'octophonic'"},
        {{"in.wav"}, "give an input file and an output file"},
        {{"--test-signal", "2", "in.wav", "out.wav"}, "give the output file after --test-signal SECONDS"},
        {{"--list=yes"}, "--list takes no value"},
        // Durations and rates a float-to-integer conversion or an allocation could not take.
        {{"--tail", "1e300", "a", "b"}, "--tail needs a number of at most 3600, not '1e300'"},
        {{"--tail", "3600.5", "a", "b"}, "--tail needs a number of at most 3600"},
        {{"--test-signal", "1e300", "b"}, "--test-signal needs a number of at most 3600"},
        {{"--test-signal", "100000", "b"}, "--test-signal needs a number of at most 3600"},
        {{"--rate", "1e300", "--test-signal", "1", "b"}, "--rate needs a supported rate: 24000, 44100, 48000"},
        {{"--rate", "22050", "--test-signal", "1", "b"}, "--rate needs a supported rate"},
        {{"--rate", "48000.5", "--test-signal", "1", "b"}, "--rate needs a supported rate"},
        {{"--orbit", "1e-300", "a", "b"}, "--orbit needs 0 (still) or at least 0.01 seconds"},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf([&] { parseCommandLine(c.arguments); });
        EXPECT_NE(message.find(c.message), std::string::npos) << "got: " << message;
    }
    // The limits themselves are taken.
    EXPECT_EQ(parseCommandLine({"--tail", "3600", "a", "b"}).tailSeconds, 3600.0);
    // Here 3600 is accepted, while 3600.5 is refused for --tail above: the bound is inclusive.
    EXPECT_EQ(parseCommandLine({"--test-signal", "3600", "b"}).testSignalSeconds, 3600.0);
    // The full list of accepted rates; the error message in the table above is checked only as far
    // as its first three.
    for (const char* rate : {"24000", "44100", "48000", "88200", "96000", "176400", "192000"})
        EXPECT_EQ(parseCommandLine({"--rate", rate, "--test-signal", "1", "b"}).testSignalRate, std::stod(rate));
    // Help and the list are accepted alone, although other command lines without paths are
    // refused.
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
    EXPECT_TRUE(parseCommandLine({"--list"}).list);
}

// A format can be given by name in any mixture of upper and lower case, or by its number as text,
// as in "49" and "70".
TEST(OutputFormatNames, NameEveryFormat)
{
    struct Case {
        const char* name;
        int format;
    };
    // Written as plain numbers, so the test pins the numeric value behind each name and would
    // notice a renumbering.
    for (const Case c : {Case{"binaural", 2}, Case{"Stereo", 11}, Case{"ambix1", 4}, Case{"AMBIX3", 6},
                         Case{"fuma1", 7}, Case{"fuma3", 9}, Case{"LRCS", 21}, Case{"5.1 ITU", 27},
                         Case{"7.1.4", 40}, Case{"9.1.6", 48}, Case{"13.1", 46}, Case{"49", 49}, Case{"70", 70}})
        EXPECT_EQ(outputFormatByName(c.name), static_cast<IOutputFormat::Format>(c.format)) << c.name;
    // Binaural, stereo, six Ambisonic formats and the 30 layouts offered to the user.
    EXPECT_EQ(outputFormatNames().size(), 38u);
    // The round trip from name to format and back shows that every listed name is accepted and
    // that no two of them lead to the same format.
    for (const auto& name : outputFormatNames())
        EXPECT_EQ(outputFormatName(outputFormatByName(name)), name);
    // Numbers that stand for no selectable format, a known name with something after it, and an
    // empty text: each must raise a UsageError.
    for (const char* bad : {"3", "47", "71", "binaural2", ""})
        EXPECT_FALSE(errorOf([&] { outputFormatByName(bad); }).empty()) << bad;
}

// Rooms are found by name without regard to case or surrounding spaces, or by number: "47" gives
// the same room as its enum value.
TEST(RoomNames, NameEveryRoom)
{
    EXPECT_EQ(roomByName("Concert Hall 1"), VirtualAcoustics::ConcertHall1);
    EXPECT_EQ(roomByName("warehouse"), VirtualAcoustics::Warehouse);
    EXPECT_EQ(roomByName(" Direct Signal "), VirtualAcoustics::DirectSignal);
    EXPECT_EQ(roomByName("47"), VirtualAcoustics::StringPlate);
    // A name's position in roomNames has to be its enum value, because the index is cast straight
    // to the type. An entry inserted in one of them but not in the other would fail here.
    for (std::size_t t = 0; t < velk::roomNames.size(); ++t)
        EXPECT_EQ(roomByName(velk::roomNames[t]), static_cast<VirtualAcoustics::Type>(t));
    // Compared whole, unlike the messages in the tables, so the hint about --list is checked as
    // well.
    EXPECT_EQ(errorOf([] { roomByName("Hall 9"); }),
              "unknown room 'Hall 9' (halvox-render --list shows every room)");
    // One past the highest number accepted above.
    EXPECT_FALSE(errorOf([] { roomByName("48"); }).empty());
}

// Every name reaches the value it names: set each to a value of its own and read it back.
TEST(ParameterNames, EveryNameSetsItsValue)
{
    using velk::ParameterSet;
    // The reader gets the clarity object as well, because clarity is kept outside the
    // ParameterSet.
    struct Case {
        const char* name;
        const char* text;
        std::function<float(const ParameterSet&, const velk::IExtraParameterSet&)> read;
        float expected;
    };
    // The room type and several switches are read from a reload snapshot. The returned pointer is
    // a temporary that lives to the end of the expression using it, long enough for the one value
    // each reader takes.
    const auto snapshot = [](const ParameterSet& p) {
        std::unique_ptr<velk::IParameterSet::IReloadParameterSet> s;
        p.createReloadParameterSet(s);
        return s;
    };
    // Switches are read back as 1 or 0 so that one float comparison serves all rows. Their texts
    // vary to cover the accepted words: on, off, no, true, 1 and ON. The room is compared by its
    // enum value, so "Cathedral" has to come back as 7.
    const Case cases[] = {
        {"Azimuth", "-45", [](auto& p, auto&) { return p.getAzimuth(); }, -45},
        {"Elevation", "30", [](auto& p, auto&) { return p.getElevation(); }, 30},
        {"Distance", "7.5", [](auto& p, auto&) { return p.getDistance(); }, 7.5f},
        {"DirectGain", "-6", [](auto& p, auto&) { return p.getDirectGain(); }, -6},
        {"AzimuthScale", "2", [](auto& p, auto&) { return p.getAzimuthScale(); }, 2},
        {"DistanceScale", "0.5", [](auto& p, auto&) { return p.getDistanceScale(); }, 0.5f},
        {"Occlusion", "0.25", [](auto& p, auto&) { return p.getOcclusion(); }, 0.25f},
        {"VirtualAcoustics", "Cathedral",
         [&](auto& p, auto&) { return static_cast<float>(snapshot(p)->getRoomType()); }, 7},
        {"RoomSize", "60", [](auto& p, auto&) { return p.getRoomSize(); }, 60},
        {"ReverbON", "off", [&](auto& p, auto&) { return snapshot(p)->isReverbActive() ? 1.0f : 0.0f; }, 0},
        {"ReverbGain", "-3", [](auto& p, auto&) { return p.getReverbGain(); }, -3},
        {"ReverbLowPass", "5000", [](auto& p, auto&) { return p.getReverbLowPass(); }, 5000},
        {"ReverbHighPass", "200", [](auto& p, auto&) { return p.getReverbHighPass(); }, 200},
        {"ReflectionON", "no", [&](auto& p, auto&) { return snapshot(p)->areReflectionsActive() ? 1.0f : 0.0f; }, 0},
        {"ReflectionGain", "2", [](auto& p, auto&) { return p.getReflectionGain(); }, 2},
        {"ReflectionLowPass", "8000", [](auto& p, auto&) { return p.getReflectionLowPass(); }, 8000},
        {"ReflectionHighPass", "100", [](auto& p, auto&) { return p.getReflectionHighPass(); }, 100},
        {"RealTimeAuralization", "on",
         [&](auto& p, auto&) { return snapshot(p)->isRealtimeAuralization() ? 1.0f : 0.0f; }, 1},
        {"TopWall", "3", [](auto& p, auto&) { return p.getTopWall(); }, 3},
        {"BottomWall", "1", [](auto& p, auto&) { return p.getBottomWall(); }, 1},
        {"FrontWall", "4", [](auto& p, auto&) { return p.getFrontWall(); }, 4},
        {"BackWall", "5", [](auto& p, auto&) { return p.getBackWall(); }, 5},
        {"LeftWall", "6", [](auto& p, auto&) { return p.getLeftWall(); }, 6},
        {"RightWall", "7", [](auto& p, auto&) { return p.getRightWall(); }, 7},
        {"Bypass", "true", [](auto& p, auto&) { return p.isBypassed() ? 1.0f : 0.0f; }, 1},
        {"BassBoost", "1", [](auto& p, auto&) { return p.isBassBoostEnabled() ? 1.0f : 0.0f; }, 1},
        {"PerformanceMode", "ON", [&](auto& p, auto&) { return snapshot(p)->isPerformanceMode() ? 1.0f : 0.0f; }, 1},
        {"StereoWidth", "90", [](auto& p, auto&) { return p.getStereoWidth(); }, 90},
        {"MasterGain", "-10", [](auto& p, auto&) { return p.getMasterGain(); }, -10},
        {"LfeGain", "-20", [](auto& p, auto&) { return p.getLfeGain(); }, -20},
        {"Clarity", "40", [](auto&, auto& c) { return c.getClarity(); }, 40},
        {"DirectPathOcclusion", "0.5", [](auto& p, auto&) { return p.getDirectPathOcclusion(); }, 0.5f},
    };
    // New objects for every row, so a value set by one name cannot make a later row pass.
    for (const auto& c : cases) {
        ParameterSet parameters;
        velk::ClarityValue clarity;
        applyParameters({{c.name, c.text}}, parameters, clarity);
        EXPECT_FLOAT_EQ(c.read(parameters, clarity), c.expected) << c.name;
    }
    // X, Y and Z are checked with the position below; every other name is in the table.
    EXPECT_EQ(std::size(cases) + 3, parameterInfos().size());
}

// X points right, Y up and Z to the front, and axes that are not given count as 0. Names are
// matched without regard to case, hence the small x.
TEST(ParameterNames, CartesianPositionBecomesPolar)
{
    velk::ParameterSet parameters;
    velk::ClarityValue clarity;
    // With X = -2 and Z = 2 the source is 45 degrees to the left, at a distance of sqrt(4 + 4),
    // about 2.83.
    applyParameters({{"x", "-2"}, {"Z", "2"}}, parameters, clarity); // left front, on the horizon
    EXPECT_NEAR(parameters.getAzimuth(), -45.0f, 1e-4);
    EXPECT_NEAR(parameters.getElevation(), 0.0f, 1e-4);
    EXPECT_NEAR(parameters.getDistance(), 2.0f * std::sqrt(2.0f), 1e-5);

    // X is not carried over from the first call. Had the old -2 been kept, the distance would be
    // sqrt(13), about 3.61, and the elevation about 56 degrees instead of 3 and 90. The azimuth is
    // left unchecked, as straight up has none.
    applyParameters({{"Y", "3"}, {"Z", "0"}}, parameters, clarity); // straight up, X as 0
    EXPECT_NEAR(parameters.getElevation(), 90.0f, 1e-4);
    EXPECT_NEAR(parameters.getDistance(), 3.0f, 1e-5);
}

// Covers unknown names, text that is no number, values outside the range, and combinations that
// make no sense together.
TEST(ParameterNames, SayWhatIsWrong)
{
    struct Case {
        // A list and not a single pair, because the last two cases are wrong only as a
        // combination.
        NamedValues values;
        std::string message;
    };
    // In the last case X and Z are both valid by themselves, but together they put the source at
    // distance 0, below the minimum of 0.1. The case before it mixes polar and Cartesian
    // coordinates, which is refused whatever the values are.
    const Case cases[] = {
        {{{"Azimut", "0"}}, "unknown parameter 'Azimut' (halvox-render --list shows every name)"},
        {{{"Distance", "far"}}, "Distance needs a number, not 'far'"},
        {{{"Distance", "40"}}, "Distance = 40 is outside its range 0.1 to 30"},
        {{{"RoomSize", "45"}}, "RoomSize = 45 is outside its range 50 to 100"},
        {{{"ReverbON", "maybe"}}, "ReverbON is a switch: give on or off, not 'maybe'"},
        {{{"VirtualAcoustics", "Garage"}}, "unknown room 'Garage'"},
        {{{"Azimuth", "30"}, {"X", "1"}}, "either as Azimuth, Elevation and Distance or as X, Y and Z"},
        {{{"X", "0"}, {"Z", "0"}}, "the distance must be 0.1 to 30 m"},
    };
    for (const auto& c : cases) {
        velk::ParameterSet parameters;
        velk::ClarityValue clarity;
        // Only a UsageError is turned into text here, so the test also pins the type of exception
        // thrown.
        const std::string message = errorOf([&] { applyParameters(c.values, parameters, clarity); });
        EXPECT_NE(message.find(c.message), std::string::npos) << "got: " << message;
    }
}

} // namespace
} // namespace halvox::render
