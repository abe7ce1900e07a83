// The renderer end to end on the generated data files (HALVOX_TEST_DATA_DIR; skipped without
// it): the program on real WAV files, and its core path measured on the output for every kind
// of output format, the reverb's distance law, motion, bypass and the master gain.

#include "AudioFile.h"
#include "ParameterNames.h"
#include "Renderer.h"

#include "formats/OutputFormat.h"
#include "reverb/ReverbDistanceGain.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace halvox::render {
namespace {

namespace fs = std::filesystem;
using velk::IOutputFormat;
using velk::VirtualAcoustics;
using test::testDataFolder;

// A folder of its own for every test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the final name over the X characters in place, so it needs a modifiable
        // string of its own. The result points into that string and is copied to path before the
        // string goes.
        std::string pattern = (fs::temp_directory_path() / "halvox-render-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (fs::path(path) / name).string(); }

private:
    std::string path;
};

// The status is -1 when the shell could not be started or did not exit normally, which no expected
// status matches.
struct ProgramRun {
    int status;
    std::string output;
};

// Runs the program with the arguments (already quoted for the shell) and returns its exit
// status with everything it printed.
// A memory limit (kilobytes of address space) makes a large allocation fail at once.
ProgramRun runProgram(const std::string& arguments, long memoryLimitKb = 0)
{
    // The limit is set in the shell that popen starts, so it binds the program but not the test
    // itself. For 400 * 1024 the command begins with "ulimit -v 409600; ".
    const std::string limit = memoryLimitKb > 0 ? "ulimit -v " + std::to_string(memoryLimitKb) + "; " : "";
    // Error output is joined to standard output, because the pipe carries only the latter.
    const std::string command = limit + "'" + HALVOX_RENDER_PROGRAM + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, ""};
    if (!pipe)
        return run;
    std::array<char, 256> chunk{};
    // Lines longer than the buffer arrive in pieces and are joined again. Reading to the end
    // before closing lets the program finish writing.
    while (fgets(chunk.data(), chunk.size(), pipe))
        run.output += chunk.data();
    // Waits for the shell to end and gives a wait status, from which the exit code still has to be
    // extracted.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// One silent channel, for the tests to write their signal into.
Audio mono(double rate, std::size_t frames)
{
    Audio a;
    a.sampleRate = rate;
    a.channels.assign(1, std::vector<float>(frames, 0.0f));
    return a;
}

// A sine of amplitude 0.25 that starts at phase zero on frame from, with silence around it. The
// length is cut at the end of the buffer. For example, tone(24000, 500, 0, 1200, 2400) gives 50 ms
// of sound, 25 full cycles, and then 50 ms of silence.
Audio tone(double rate, double frequency, std::size_t from, std::size_t length, std::size_t frames)
{
    Audio a = mono(rate, frames);
    for (std::size_t n = from; n < std::min(frames, from + length); ++n)
        a.channels[0][n] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency *
                                                               static_cast<double>(n - from) / rate));
    return a;
}

// Sum of squares over from up to but not including to. The end is clipped to the signal, so a
// range wholly past it gives 0.
double energy(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t n = from; n < std::min(to, x.size()); ++n)
        e += static_cast<double>(x[n]) * x[n];
    return e;
}

// Index of the first sample that reaches the given fraction of the peak. Relative to the peak, it
// does not depend on the output level. A silent signal gives 0, since its threshold is 0 too.
std::size_t onset(const std::vector<float>& x, double fraction)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    for (std::size_t n = 0; n < x.size(); ++n)
        if (std::fabs(x[n]) >= fraction * peak)
            return n;
    return x.size();
}

// Checks the three things that tell direction and timing: the level difference between the ears,
// the arrival time, and the delay from one ear to the other.
TEST(RenderProgram, RendersAnImpulseFromTheRightToBinauralWav)
{
    REQUIRE_DATA();
    TempFolder folder;
    Audio impulse = mono(48000, 4800);
    // Placed well inside the file, so that a sound coming out too early would be seen and not cut
    // off.
    impulse.channels[0][1000] = 0.5f;
    writeAudioFile(folder.file("in.wav"), impulse);

    const ProgramRun run = runProgram("--set Azimuth=90 --set 'VirtualAcoustics=Direct Signal' --tail 0 --data '" +
                               testDataFolder() + "' '" + folder.file("in.wav") + "' '" + folder.file("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("binaural, 2 channels, 48000 Hz"), std::string::npos) << run.output;

    const Audio out = readAudioFile(folder.file("out.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    EXPECT_EQ(out.sampleRate, 48000.0);
    EXPECT_EQ(out.frames(), impulse.frames()) << "no tail asked for, the latency taken off";
    const auto& left = out.channels[0];
    const auto& right = out.channels[1];
    // More than 6 dB, so the right ear gets about four times the energy of the left or more.
    EXPECT_GT(10.0 * std::log10(energy(right, 0, 4800) / energy(left, 0, 4800)), 6.0);
    const std::size_t r = onset(right, 0.2);
    EXPECT_GE(r, 1000u) << "nothing before the impulse";
    // The window of 48 frames is 1 ms at 48 kHz.
    EXPECT_LT(r, 1000u + 48) << "the sound lines up with the input: the engine's latency is taken off";
    // The interaural delay: the lag of the left ear's peak cross-correlation with the right.
    int lag = 0;
    double best = -1e300;
    // Searches 72 frames, or 1.5 ms, either way. A positive k means that the left ear hears the
    // sound later, as it should with the source on the right.
    for (int k = -72; k <= 72; ++k) {
        double sum = 0.0;
        // The bounds keep n + k inside the file for every k: the lowest index is 900 - 72 = 828
        // and the highest is 4799.
        for (std::size_t n = 900; n + 72 < 4800; ++n)
            sum += static_cast<double>(right[n]) * left[static_cast<std::size_t>(static_cast<int>(n) + k)];
        if (sum > best) {
            best = sum;
            lag = k;
        }
    }
    // Between 0.5 and 0.8 ms means a lag of 25 to 38 frames at 48 kHz.
    const double itdMs = 1000.0 * lag / 48000.0;
    EXPECT_GT(itdMs, 0.5);
    EXPECT_LT(itdMs, 0.8);
}

// Status 2 stands for a request the program cannot accept and status 1 for trouble with the files
// themselves. Each message must also begin with the program's name.
TEST(RenderProgram, TellsWhatIsWrong)
{
    TempFolder folder;
    writeAudioFile(folder.file("in22k.wav"), mono(22050, 100));
    writeAudioFile(folder.file("in48k.wav"), mono(48000, 100));
    Audio four = mono(48000, 100);
    four.channels.resize(4, four.channels[0]);
    writeAudioFile(folder.file("four.wav"), four);

    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // The test also runs without generated data. The 22050 Hz case must then still complain about
    // the rate, so the rate has to be checked before the data files are looked for.
    const std::string data = testDataFolder().empty() ? "/nonexistent" : testDataFolder();
    const Case cases[] = {
        {"--frobnicate in.wav out.wav", 2, "unknown option '--frobnicate'"},
        {"--set Colour=red '" + folder.file("in48k.wav") + "' '" + folder.file("o.wav") + "'", 2,
         "unknown parameter 'Colour'"},
        {"--data '" + data + "' '" + folder.file("in22k.wav") + "' '" + folder.file("o.wav") + "'", 1,
         "the sample rate of 22050 Hz is not supported; supported rates are 24000, 44100, 48000"},
        {"--data '" + folder.file("none") + "' '" + folder.file("in48k.wav") + "' '" + folder.file("o.wav") + "'", 1,
         "build/tools/hvxdata/hvxdata FOLDER"},
        {"'" + folder.file("four.wav") + "' '" + folder.file("o.wav") + "'", 2, "give a mono or stereo file"},
        {"'" + folder.file("missing.wav") + "' '" + folder.file("o.wav") + "'", 1, "cannot read"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(run.output.rfind("halvox-render: ", 0), 0u) << run.output;
    }
    // Runs the missing-data case once more, because the table looks for one message per run and
    // this error has to contain several.
    const ProgramRun missing = runProgram("--data '" + folder.file("none") + "' '" + folder.file("in48k.wav") + "' '" +
                                   folder.file("o.wav") + "'");
    EXPECT_NE(missing.output.find("HVXdata121.dat"), std::string::npos) << "names the missing files";
    EXPECT_NE(missing.output.find("./setup.sh"), std::string::npos) << "and the command that builds them";
    // None of the refused runs may leave an output file behind, and they all share this name.
    EXPECT_FALSE(fs::exists(folder.file("o.wav")));
}

// A stereo, an Ambisonic, a FuMa and a speaker format go through the whole program. The expected
// channel count comes from OutputFormat itself, so the test carries no table of its own.
TEST(RenderProgram, WritesOutputFormatsByName)
{
    REQUIRE_DATA();
    TempFolder folder;
    writeAudioFile(folder.file("in.wav"), tone(24000, 500, 0, 1200, 2400));
    for (const std::string name : {"stereo", "ambix2", "fuma3", "9.1.6"}) {
        const ProgramRun run = runProgram("--format '" + name + "' --tail 0.05 --data '" + testDataFolder() + "' '" +
                                          folder.file("in.wav") + "' '" + folder.file("out.wav") + "'");
        ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
        const Audio out = readAudioFile(folder.file("out.wav"));
        EXPECT_EQ(out.channels.size(), velk::OutputFormat(outputFormatByName(name)).numChannels()) << name;
        EXPECT_EQ(out.sampleRate, 24000.0);
        // The tail of 0.05 s is 1200 frames at 24 kHz, added to the 2400 of the input.
        EXPECT_EQ(out.frames(), 2400u + 1200u) << name;
    }
}

// Runs all the listed formats through the Renderer class directly, without a process or files, and
// with a new renderer for each so that no state passes from one format to the next.
TEST(Renderer, RendersEveryOutputFormat)
{
    REQUIRE_DATA();
    for (const auto& name : outputFormatNames()) {
        Renderer renderer(testDataFolder());
        renderer.parameters().setOutputFormat(velk::OutputFormat(outputFormatByName(name)), false);
        Renderer::Job job;
        // Given in frames here, whereas the command line takes seconds.
        job.tailFrames = 1200;
        const Audio out = renderer.render(tone(24000, 500, 0, 1200, 2400), job);
        EXPECT_EQ(out.channels.size(), velk::OutputFormat(outputFormatByName(name)).numChannels()) << name;
        EXPECT_EQ(out.frames(), 3600u) << name;
        // Summed over all channels, since a single source need not reach every speaker of a
        // layout.
        double total = 0.0;
        for (const auto& c : out.channels)
            total += energy(c, 0, out.frames());
        EXPECT_GT(total, 1e-3) << name;
    }
}

// Channel levels over the steady part of a rendered tone.
std::vector<double> levels(const Audio& out, std::size_t from, std::size_t to)
{
    std::vector<double> l;
    // The root mean square of each channel. The range has to lie inside the output: energy would
    // clip it, but the divisor would still count the full length.
    for (const auto& c : out.channels)
        l.push_back(std::sqrt(energy(c, from, to) / static_cast<double>(to - from)));
    return l;
}

// The tone fills all 9600 frames, 200 ms at the default rate, so any later stretch can be measured
// as steady sound. The job keeps its defaults apart from the block size.
Audio renderTone(IOutputFormat::Format format, const NamedValues& values, double rate = 48000,
                 std::uint64_t block = 512)
{
    Renderer renderer(testDataFolder());
    renderer.parameters().setOutputFormat(velk::OutputFormat(format), false);
    applyParameters(values, renderer.parameters(), renderer.clarity());
    Renderer::Job job;
    job.hostBlock = block;
    return renderer.render(tone(rate, 500, 0, 9600, 9600), job);
}

TEST(Renderer, FirstOrderAmbixCarriesTheEncodersRatios)
{
    REQUIRE_DATA();
    const Audio out = renderTone(IOutputFormat::Ambix1, {{"VirtualAcoustics", "Direct Signal"}, {"Azimuth", "120"},
                                                         {"Elevation", "-30"}});
    // Skips the first 50 ms, so the onset does not disturb the levels.
    const auto l = levels(out, 2400, 9600);
    ASSERT_EQ(l.size(), 4u);
    // ACN W Y Z X, SN3D: the encoder counts azimuth positive to the left, so 120 to the right
    // is -120 there, behind: Y and X are negative, their levels are magnitudes.
    const double az = -120.0 * std::numbers::pi / 180.0, el = -30.0 * std::numbers::pi / 180.0;
    // Dividing by W removes the overall gain and leaves the direction. For this source Y should be
    // 0.866 * 0.866 = 0.75, Z 0.5 and X 0.5 * 0.866 = 0.433.
    EXPECT_NEAR(l[1] / l[0], std::fabs(std::sin(az) * std::cos(el)), 2e-3);
    EXPECT_NEAR(l[2] / l[0], std::fabs(std::sin(el)), 2e-3);
    EXPECT_NEAR(l[3] / l[0], std::fabs(std::cos(az) * std::cos(el)), 2e-3);
}

TEST(Renderer, SourceAtASurroundSpeakerPlaysOnThatSpeaker)
{
    REQUIRE_DATA();
    // "5.1 Film": L C R Ls Rs LFE.
    for (const auto& [azimuth, speaker] : {std::pair{"-110", 3}, std::pair{"110", 4}, std::pair{"0", 1}}) {
        // The source sits exactly where the left surround, right surround and centre speakers are,
        // and the number paired with each azimuth is the channel index counted from 0.
        const Audio out =
            renderTone(IOutputFormat::Format{26}, {{"VirtualAcoustics", "Direct Signal"}, {"Azimuth", azimuth}});
        const auto l = levels(out, 2400, 9600);
        double total = 0.0;
        for (double v : l)
            total += v * v;
        // Compares power, so the remaining channels together may hold at most a thousandth of the
        // total, 30 dB down.
        EXPECT_GT(l[static_cast<std::size_t>(speaker)] * l[static_cast<std::size_t>(speaker)] / total, 0.999)
            << azimuth;
    }
}

// After a short tone in "Small Room" without reflections only the reverb sounds; its level
// follows the reverb's distance law (1 up to 15 m, silent well before 40 m).
TEST(Renderer, ReverbTailDecaysAndFollowsTheDistanceLaw)
{
    REQUIRE_DATA();
    // At 48 kHz the burst lasts 20 ms, measuring starts 20 ms after it ends, and each window is 50
    // ms long.
    const std::size_t burst = 960, tailFrom = burst + 960, window = 2400;
    // Returns the energy of both ears in consecutive windows. The distance that counts is distance
    // times scale, which is how 40 m is reached although the parameter itself ends at 30.
    const auto tail = [&](const char* distance, const char* scale) {
        Renderer renderer(testDataFolder());
        applyParameters({{"VirtualAcoustics", "Small Room"}, {"ReflectionON", "off"}, {"Distance", distance},
                         {"DistanceScale", scale}},
                        renderer.parameters(), renderer.clarity());
        Renderer::Job job;
        job.hostBlock = 256;
        job.tailFrames = 24000;
        const Audio out = renderer.render(tone(48000, 1000, 0, burst, burst), job);
        std::vector<double> windows;
        // Only whole windows are taken. The output has 960 + 24000 frames, so nine fit after frame
        // 1920, enough for the eight needed below.
        for (std::size_t from = tailFrom; from + window <= out.frames(); from += window)
            windows.push_back(energy(out.channels[0], from, from + window) + energy(out.channels[1], from, from + window));
        return windows;
    };
    const auto near = tail("5", "1");
    ASSERT_GE(near.size(), 8u);
    // Every window has to be quieter than the one before it.
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_LT(near[i], near[i - 1]) << "window " << i;
    // Compares the same window at two distances, so the decay of the room cancels and only the
    // distance gain is left. The square root turns the energy ratio into an amplitude ratio, which
    // is what reverbDistanceGain is compared with.
    const auto ratio = [&](const std::vector<double>& far) { return std::sqrt(far[1] / near[1]); };
    EXPECT_NEAR(ratio(tail("15", "1")), 1.0, 0.02) << "15 m";
    EXPECT_NEAR(ratio(tail("10", "2")), velk::reverbDistanceGain(20.0f, 1.0f), 0.02) << "20 m";
    EXPECT_LT(ratio(tail("20", "2")), 1e-4) << "40 m";
}

TEST(Renderer, OrbitTakesTheSourceAroundTheHead)
{
    REQUIRE_DATA();
    Renderer renderer(testDataFolder());
    applyParameters({{"VirtualAcoustics", "Direct Signal"}}, renderer.parameters(), renderer.clarity());
    Renderer::Job job;
    // One turn in 2 s, which is exactly the length of the 96000 frame input.
    job.orbitSeconds = 2.0;
    const Audio out = renderer.render(tone(48000, 3000, 0, 96000, 96000), job);
    // A quarter turn in, the source is at the right; three quarters in, at the left.
    const auto balance = [&](std::size_t at) {
        // Level of the right ear over the left in dB, over 100 ms around the given frame. The
        // source moves 18 degrees in that time, little enough to count as one position.
        return 10.0 * std::log10(energy(out.channels[1], at - 2400, at + 2400) /
                                 energy(out.channels[0], at - 2400, at + 2400));
    };
    // Frame 24000 is 0.5 s, a quarter of the turn; 48000 is half of it and 72000 three quarters.
    EXPECT_GT(balance(24000), 6.0);
    EXPECT_LT(balance(72000), -6.0);
    EXPECT_NEAR(balance(48000), 0.0, 3.0) << "behind";
    EXPECT_EQ(renderer.parameters().getAzimuth(), 0.0f) << "the azimuth is given back";
}

// Both halves render with a default job, so the output is as long as the input and can be compared
// frame by frame.
TEST(Renderer, BypassPassesTheInputAndMasterGainScalesTheOutput)
{
    REQUIRE_DATA();
    const Audio in = tone(48000, 500, 0, 9600, 9600);
    {
        Renderer renderer(testDataFolder());
        applyParameters({{"Bypass", "on"}}, renderer.parameters(), renderer.clarity());
        const Audio out = renderer.render(in, {});
        ASSERT_EQ(out.channels.size(), 2u);
        // Compared for exact equality: bypass may neither scale the samples nor shift them by a
        // single frame. The mono input appears on the left only, so the right channel has to be
        // exactly silent.
        EXPECT_EQ(out.channels[0], in.channels[0]) << "the dry signal, aligned";
        EXPECT_EQ(energy(out.channels[1], 0, out.frames()), 0.0);
    }
    const auto level = [&](const char* gain) {
        Renderer renderer(testDataFolder());
        applyParameters({{"VirtualAcoustics", "Direct Signal"}, {"MasterGain", gain}}, renderer.parameters(),
                        renderer.clarity());
        const Audio out = renderer.render(in, {});
        // Measures the second half, where the tone is steady.
        return std::sqrt(energy(out.channels[0], 4800, 9600));
    };
    // Taking the ratio of two renders cancels everything but the gain: -6 dB is a factor of about
    // 0.501.
    EXPECT_NEAR(level("-6") / level("0"), std::pow(10.0, -6.0 / 20.0), 1e-3);
}

TEST(Renderer, StereoSourcePlacesBothChannels)
{
    REQUIRE_DATA();
    // A width of 180 degrees puts the two source channels at opposite sides of the head. With the
    // right one silent, the output shows where the left one was placed.
    Audio in = tone(48000, 3000, 0, 9600, 9600);
    in.channels.push_back(std::vector<float>(9600, 0.0f)); // only the left channel sounds
    Renderer renderer(testDataFolder());
    applyParameters({{"VirtualAcoustics", "Direct Signal"}, {"StereoWidth", "180"}}, renderer.parameters(),
                    renderer.clarity());
    const Audio out = renderer.render(in, {});
    // The left source channel sits 90 degrees to the left.
    EXPECT_GT(energy(out.channels[0], 2400, 9600), 4.0 * energy(out.channels[1], 2400, 9600));
}

// A FLAC file as a stream writer leaves it: its header gives no length (total samples 0).
std::string flacWithoutLength(const TempFolder& folder, const Audio& audio)
{
    const std::string path = folder.file("nolength.flac");
    SF_INFO info{};
    info.samplerate = int(audio.sampleRate);
    info.channels = int(audio.channels.size());
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function has
    // to return a string.
    EXPECT_NE(f, nullptr);
    std::vector<float> interleaved;
    // libsndfile takes the samples frame by frame, with the channels side by side.
    for (std::size_t n = 0; n < audio.frames(); ++n)
        for (const auto& c : audio.channels)
            interleaved.push_back(c[n]);
    sf_writef_float(f, interleaved.data(), sf_count_t(audio.frames()));
    // Closing completes the file, header included, so the header can be changed only afterwards.
    sf_close(f);
    // STREAMINFO follows "fLaC" and its block header; the 36-bit sample count ends it at
    // bytes 21 (low nibble) to 25.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char head[26];
    file.read(head, sizeof head);
    EXPECT_EQ(std::string(head, 4), "fLaC");
    // The high half of this byte belongs to the sample format and is kept; only the low half is
    // part of the count.
    head[21] = char(head[21] & 0xF0);
    std::fill(head + 22, head + 26, char(0));
    // Moves back to the start, and also provides the seek that a file stream needs between reading
    // and writing.
    file.seekp(0);
    file.write(head, sizeof head);
    return path;
}

// First confirms that the file really shows the condition, then that reading it gives the true
// length and not the one reported.
TEST(AudioFile, ReadsAFileWhoseHeaderGivesNoLength)
{
    TempFolder folder;
    const Audio written = tone(48000, 440, 0, 9000, 9000);
    const std::string path = flacWithoutLength(folder, written);
    // Zeroed because libsndfile requires the format field to be 0 when opening a file for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_GT(info.frames, sf_count_t(1) << 40) << "libsndfile reports an unknown length as huge";

    const Audio read = readAudioFile(path);
    ASSERT_EQ(read.frames(), 9000u);
    // Allows one step of the 16-bit format the samples were stored in. The fatal assertion stops
    // at the first bad sample instead of reporting thousands.
    for (std::size_t n = 0; n < 9000; ++n)
        ASSERT_NEAR(read.channels[0][n], written.channels[0][n], 1.0 / 32768.0) << n;
}

TEST(AudioFile, RefusesSoundsLongerThanTheLimit)
{
    TempFolder folder;
    writeAudioFile(folder.file("one.wav"), mono(24000, 24000));
    // One second of sound against a limit of one second: the limit itself is allowed.
    EXPECT_EQ(readAudioFile(folder.file("one.wav"), 1.0).frames(), 24000u);
    try {
        readAudioFile(folder.file("one.wav"), 0.5);
        // Reached only if nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "a sound longer than the limit was read";
    } catch (const AudioFileError& e) {
        EXPECT_NE(std::string(e.what()).find("is longer than"), std::string::npos) << e.what();
    }
}

// Mended: an input the renderer refuses for its channels was decoded whole first, so a small
// compressed file (here 8 channels of silence, under a megabyte) could take gigabytes before
// the refusal. Its header is checked before any sample is held.
TEST(RenderProgram, RefusesAWideInputBeforeDecodingIt)
{
    TempFolder folder;
    const std::string path = folder.file("wide.flac");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 8;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // One block of 8192 frames in eight channels, written again and again so that the test itself
    // needs little memory.
    const std::vector<short> silence(8 * 8192, 0);
    for (int i = 0; i < 2400; ++i) // 19.7 M frames, 630 MB as floats
        sf_writef_short(f, silence.data(), 8192);
    sf_close(f);
    // Makes sure that the file on disk is small, so the memory at stake comes only from decoding
    // it.
    ASSERT_LT(fs::file_size(path), 8u << 20);

    // Far less memory than the decoded samples take.
    const ProgramRun run = runProgram("'" + path + "' '" + folder.file("o.wav") + "'", 400 * 1024);
    // A run that decoded the input first would hit the memory limit and could not end with this
    // status and message.
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("give a mono or stereo file"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder.file("o.wav")));
}

// The same kind of file through the whole program, since the renderer has to find the length by
// decoding before it can size the output.
TEST(RenderProgram, RendersAFlacFileWithoutLength)
{
    REQUIRE_DATA();
    TempFolder folder;
    const std::string path = flacWithoutLength(folder, tone(48000, 500, 0, 2400, 4800));
    const ProgramRun run =
        runProgram("--tail 0.05 --data '" + testDataFolder() + "' '" + path + "' '" + folder.file("out.wav") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio out = readAudioFile(folder.file("out.wav"));
    // The 4800 frames of the input, silent half included, plus 0.05 s of tail, 2400 frames at 48
    // kHz.
    EXPECT_EQ(out.frames(), 4800u + 2400u);
    EXPECT_GT(energy(out.channels[0], 0, 4800), 1e-3);
}

TEST(RenderProgram, RefusesHostileDurationsAndRatesWithoutAllocating)
{
    TempFolder folder;
    // With 256 MB of address space the program could not even try a large allocation; each
    // refusal comes before any.
    for (const std::string arguments : {"--test-signal 100000", "--test-signal 1e300", "--rate 1e300 --test-signal 1",
                                        "--rate 12345 --test-signal 1", "--tail 1e300 --test-signal 1",
                                        "--orbit 1e-300 --test-signal 1"}) {
        // No data folder is given: these requests have to be refused before any data is needed.
        const ProgramRun run = runProgram(arguments + " '" + folder.file("o.wav") + "'", 256 * 1024);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        // The message goes straight from the program's name to the option at fault, which also
        // tells a proper refusal from a crash.
        EXPECT_EQ(run.output.rfind("halvox-render: --", 0), 0u) << arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find("bad_alloc"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(folder.file("o.wav")));
}

// A round trip through a WAV file with 16 channels, at a rate other than the usual 48 kHz.
TEST(AudioFile, KeepsEveryChannelAndSample)
{
    TempFolder folder;
    Audio a;
    a.sampleRate = 96000;
    for (int c = 0; c < 16; ++c) {
        a.channels.emplace_back(1000);
        // Every channel covers its own range of values: channel 3, for instance, runs from 0.03 to
        // just under 0.04. A swapped channel or a shifted sample therefore changes the result.
        for (std::size_t n = 0; n < 1000; ++n)
            a.channels.back()[n] = static_cast<float>(c) * 0.01f + static_cast<float>(n) * 1e-5f;
    }
    writeAudioFile(folder.file("many.wav"), a);
    const Audio b = readAudioFile(folder.file("many.wav"));
    EXPECT_EQ(b.sampleRate, 96000.0);
    // Exact equality, so the samples have to be stored as floats. Rounding to 16 bits, in steps of
    // about 3e-5, would merge neighbours that lie 1e-5 apart.
    EXPECT_EQ(b.channels, a.channels);
}

} // namespace
} // namespace halvox::render
