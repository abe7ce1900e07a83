/*
 * Turns the argument list into a Settings object and composes the help and list texts. The parser
 * walks the arguments once, checking each option's value as it is met and collecting everything
 * else as file names. How many file names are needed depends on whether a test signal was asked
 * for, so they are assigned only after the loop. Mistakes found on the way are thrown as
 * UsageError.
 */
#include "CommandLine.h"

#include "rooms/VirtualAcoustics.h"

#include <cmath>
#include <sstream>

namespace halvox::render {

namespace {

const char* helpHint = " (halvox-render --help lists the options)";

// Stream formatting drops trailing zeros: 0.01 prints as "0.01", where std::to_string would give
// "0.010000".
std::string numberText(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Reads a number strictly and checks its range; the block size and the sample rate pass through
// here too, not only seconds. The minimum itself is accepted, and it is printed as an integer, so
// callers should pass whole numbers.
double secondsOf(const std::string& option, const std::string& text, double minimum, double maximum = INFINITY)
{
    std::size_t used = 0;
    double v = 0.0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod stops at the first character it cannot use, so "12x" gives used = 2 for a text of 3 and
    // is refused. It also accepts "inf" and "nan", which isfinite turns away.
    if (used == 0 || used != text.size() || !std::isfinite(v) || v < minimum)
        throw UsageError(option + " needs a number of at least " + std::to_string(static_cast<int>(minimum)) +
                         ", not '" + text + "'");
    if (v > maximum)
        throw UsageError(option + " needs a number of at most " + numberText(maximum) + ", not '" + text + "'");
    return v;
}

// Exact comparison works because these whole numbers have exact double values; 44100.5 does not
// match.
bool isSupportedRate(double rate)
{
    for (double r : {24000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0})
        if (rate == r)
            return true;
    return false;
}

} // namespace

Settings parseCommandLine(const std::vector<std::string>& arguments)
{
    Settings s;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        bool inlineValue = false;
        // Only long options are split, and only at the first equals sign: "--set=Azimuth=-45"
        // becomes "--set" with the value "Azimuth=-45".
        if (option.rfind("--", 0) == 0) {
            if (const auto eq = option.find('='); eq != std::string::npos) {
                value = option.substr(eq + 1);
                option = option.substr(0, eq);
                inlineValue = true;
            }
        }
        // Gives the inline value or else the next argument. Taking the next one advances the
        // loop's own index, so the value is not parsed as an option afterwards; each branch must
        // therefore call this only once. A value may start with a dash, as in "--set" followed by
        // its pair or a negative number, which the range check then judges.
        const auto takeValue = [&]() -> std::string {
            if (inlineValue)
                return value;
            if (i + 1 >= arguments.size())
                throw UsageError(option + " needs a value" + helpHint);
            return arguments[++i];
        };
        // Without this, a switch written as "--list=x" would silently lose its value.
        const auto noValue = [&] {
            if (inlineValue)
                throw UsageError(option + " takes no value");
        };

        if (option == "-h" || option == "--help") {
            noValue();
            s.help = true;
        } else if (option == "--list") {
            noValue();
            s.list = true;
        } else if (option == "-f" || option == "--format") {
            s.format = outputFormatByName(takeValue());
        } else if (option == "-s" || option == "--set") {
            const std::string pair = takeValue();
            // The name ends at the first equals sign, so the value may contain more of them. An
            // empty name is refused, while an empty value passes this point. Repeated names are
            // all kept, in the order given.
            const auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("--set needs NAME=VALUE, not '" + pair + "'");
            s.parameters.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (option == "-b" || option == "--block") {
            const double b = secondsOf(option, takeValue(), 1.0);
            // 512.5 fails the first test. The upper limit is checked here rather than in secondsOf
            // so that one message can state the whole range.
            if (b != std::floor(b) || b > 16384.0)
                throw UsageError(option + " needs a whole number of frames from 1 to 16384");
            s.hostBlock = static_cast<std::uint64_t>(b);
        } else if (option == "-d" || option == "--data") {
            s.dataFolder = takeValue();
            // "/data//" becomes "/data", while a lone "/" stays as it is.
            while (s.dataFolder.size() > 1 && s.dataFolder.back() == '/')
                s.dataFolder.pop_back();
        } else if (option == "--orbit") {
            s.orbitSeconds = secondsOf(option, takeValue(), 0.0);
            // Shorter turns would spin the source by more than a float angle can say.
            if (s.orbitSeconds > 0.0 && s.orbitSeconds < minOrbitSeconds)
                throw UsageError("--orbit needs 0 (still) or at least " + numberText(minOrbitSeconds) + " seconds");
        } else if (option == "--tail") {
            // A negative tail cannot be entered, so the default of -1 still means that none was
            // given, and 0 is a real request for no tail.
            s.tailSeconds = secondsOf(option, takeValue(), 0.0, maxAudioSeconds);
        } else if (option == "--test-signal") {
            s.testSignalSeconds = secondsOf(option, takeValue(), 0.0, maxAudioSeconds);
            // secondsOf lets its minimum of 0 through. It must be refused here, since 0 in this
            // field means that no test signal is wanted and an input file would be expected.
            if (s.testSignalSeconds <= 0.0)
                throw UsageError("--test-signal needs a length in seconds above 0");
        } else if (option == "--rate") {
            const std::string text = takeValue();
            s.testSignalRate = secondsOf(option, text, 1.0);
            if (!isSupportedRate(s.testSignalRate))
                throw UsageError("--rate needs a supported rate: 24000, 44100, 48000, 88200, 96000, 176400 or "
                                 "192000, not '" + text + "'");
        } else if (option == "--progress") {
            noValue();
            s.progress = Settings::Progress::On;
        } else if (option == "--no-progress") {
            noValue();
            s.progress = Settings::Progress::Off;
        } else if (option == "-q" || option == "--quiet") {
            noValue();
            s.quiet = true;
        } else if (option.size() > 1 && option[0] == '-') {
            // A lone "-" is too short for this branch and counts as a file name.
            throw UsageError("unknown option '" + option + "'" + helpHint);
        } else {
            positional.push_back(arguments[i]);
        }
    }
    // Returns before the file names are counted, so --help and --list work without any. The other
    // arguments have still been parsed, and a wrong one among them has already thrown.
    if (s.help || s.list)
        return s;

    const std::size_t wanted = s.testSignalSeconds > 0.0 ? 1 : 2;
    if (positional.size() != wanted)
        throw UsageError(s.testSignalSeconds > 0.0
                             ? std::string("give the output file after --test-signal SECONDS") + helpHint
                             : std::string("give an input file and an output file") + helpHint);
    if (wanted == 2)
        s.inputPath = positional[0];
    // The output is the last name in both forms: the only one with a test signal, the second one
    // otherwise.
    s.outputPath = positional.back();
    return s;
}

std::string usageText()
{
    // Only the data folder is inserted from its constant. The other limits and defaults, such as
    // 16384, 512, 3600 and 0.01, are plain text and must be changed here together with the parser
    // and Settings.
    return "Renders a mono or stereo sound file through the Halvox Korvo 2 audio core.\n"
           "\n"
           "usage: halvox-render [OPTIONS] INPUT OUTPUT.wav\n"
           "       halvox-render [OPTIONS] --test-signal SECONDS OUTPUT.wav\n"
           "\n"
           "  -f, --format NAME       output format: binaural (default), stereo, ambix1-3, fuma1-3,\n"
           "                          or a loudspeaker layout such as \"5.1 ITU\" or \"7.1.4\"\n"
           "  -s, --set NAME=VALUE    a value of the parameter set, for example Azimuth=-45,\n"
           "                          VirtualAcoustics=\"Concert Hall 1\", ReverbON=off; repeatable.\n"
           "                          The position is Azimuth/Elevation/Distance or X/Y/Z.\n"
           "  -b, --block FRAMES      host block size, 1 to 16384 (default 512)\n"
           "  -d, --data FOLDER       folder of the data files (default " +
        std::string(defaultDataFolder) +
        ")\n"
        "      --orbit SECONDS     move the source once around the head in this time (0.01 or more)\n"
        "      --tail SECONDS      render this long after the input ends, up to 3600 (default: as\n"
        "                          long as the room's reverb)\n"
        "      --test-signal SECONDS  render a generated test signal of this length, up to 3600\n"
        "      --rate HZ           sample rate of the test signal, a supported rate (default 48000)\n"
        "      --progress, --no-progress  show a progress bar (default: on a terminal)\n"
        "  -q, --quiet             print nothing but errors\n"
        "      --list              list the output formats, rooms and parameter names\n"
        "  -h, --help              show this text\n"
        "\n"
        "The output is a 32-bit float WAV file at the input's sample rate; supported rates are\n"
        "24000, 44100, 48000, 88200, 96000, 176400 and 192000 Hz. Input and output last at most\n"
        "one hour (3600 s); everything is held in memory.\n";
}

std::string listText()
{
    std::ostringstream s;
    s << "Output formats (--format):\n";
    for (const auto& name : outputFormatNames())
        s << "  \"" << name << "\"\n";
    s << "  or a format number (host variants of the layouts: 49 to 70)\n\nRooms (--set VirtualAcoustics=NAME):\n";
    // The number in front of each name is its index in roomNames, the same index the room
    // parameter's default uses below.
    for (std::size_t t = 0; t < velk::roomNames.size(); ++t)
        s << "  " << t << "  \"" << velk::roomNames[t] << "\"\n";
    s << "\nParameters (--set NAME=VALUE):\n";
    for (const auto& p : parameterInfos()) {
        s << "  " << p.name;
        // Pads names to 22 columns so that the ranges line up: a name of 8 characters gets 14
        // spaces, one of 22 or more gets none.
        for (std::size_t pad = std::string(p.name).size(); pad < 22; ++pad)
            s << ' ';
        // Values are stored as floats for every kind: a switch counts as on when not 0, a room's
        // value is an index, and the rest print as a range. A parameter with an empty unit gets no
        // extra space.
        if (p.kind == ParameterInfo::Switch)
            s << "on/off, default " << (p.defaultValue != 0.0f ? "on" : "off");
        else if (p.kind == ParameterInfo::Room)
            s << "room name or number, default \"" << velk::roomNames[static_cast<std::size_t>(p.defaultValue)]
              << "\"";
        else
            s << p.minimum << " to " << p.maximum << (p.unit[0] ? " " : "") << p.unit << ", default "
              << p.defaultValue;
        s << "\n";
    }
    return s.str();
}

} // namespace halvox::render
