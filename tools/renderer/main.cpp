// halvox-render: renders a mono or stereo sound file, or a generated test signal, through the
// audio core into any output format. See halvox-render --help.

#include "AudioFile.h"
#include "CommandLine.h"
#include "ParameterNames.h"
#include "ProgressBar.h"
#include "Renderer.h"
#include "TestSignal.h"

#include "formats/OutputFormat.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace halvox;
using namespace halvox::render;

namespace {

// Takes the largest magnitude over all channels: 1.0 gives 0 dBFS and 0.5 about -6. Silence is
// handled apart and gives minus infinity.
double peakDbfs(const Audio& audio)
{
    float peak = 0.0f;
    for (const auto& channel : audio.channels)
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    return peak > 0.0f ? 20.0 * std::log10(peak) : -INFINITY;
}

// Hands the code back so that a caller can print and return in one statement.
int fail(const std::string& message, int code)
{
    std::fprintf(stderr, "halvox-render: %s\n", message.c_str());
    return code;
}

} // namespace

// Exits with 0 on success, 2 for a mistake in how the program was called and 1 when the work
// itself fails.
int main(int argc, char** argv)
{
    Settings settings;
    try {
        settings = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        return fail(e.what(), 2);
    }
    if (settings.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (settings.list) {
        std::fputs(listText().c_str(), stdout);
        return 0;
    }

    try {
        Renderer renderer(settings.dataFolder);
        const std::string source = settings.inputPath.empty() ? "the test signal" : settings.inputPath;
        // The channels and the rate are checked before a sample is held: a small compressed
        // file could otherwise decode into gigabytes that are then refused.
        const AudioFileFormat format = settings.testSignalSeconds > 0.0
            ? AudioFileFormat{settings.testSignalRate, 1}
            : readAudioFileFormat(settings.inputPath);
        if (format.channels > 2)
            return fail(settings.inputPath + " has " + std::to_string(format.channels) +
                            " channels; give a mono or stereo file",
                        2);
        try {
            // Called only for its exception; the paths are dropped. The inner handler puts the
            // source's name before the message, which the outer one would not do.
            renderer.dataFilesFor(format.sampleRate);
        } catch (const RenderError& e) {
            return fail(source + ": " + e.what(), 1);
        }
        const Audio input = settings.testSignalSeconds > 0.0
            ? testSignal(settings.testSignalSeconds, settings.testSignalRate)
            : readAudioFile(settings.inputPath);
        renderer.parameters().setOutputFormat(velk::OutputFormat(settings.format), false);
        // Has to run before the automatic tail is worked out, because that depends on the room and
        // on whether the reverb is on.
        applyParameters(settings.parameters, renderer.parameters(), renderer.clarity());

        Renderer::Job job;
        job.hostBlock = settings.hostBlock;
        job.orbitSeconds = settings.orbitSeconds;
        // A negative length asks for the automatic tail, while 0 renders none.
        job.tailFrames = settings.tailSeconds < 0.0
            ? automaticTailFrames(renderer.parameters(), input.sampleRate)
            : static_cast<std::uint64_t>(std::ceil(settings.tailSeconds * input.sampleRate));
        // quiet overrides even a progress setting of On. The automatic choice draws only when
        // stderr is a terminal, so a redirected log stays free of redraws.
        const bool showProgress = !settings.quiet &&
            (settings.progress == Settings::Progress::On ||
             (settings.progress == Settings::Progress::Automatic && isatty(fileno(stderr))));
        std::unique_ptr<ProgressBar> bar;
        if (showProgress) {
            bar = std::make_unique<ProgressBar>(stderr, input.sampleRate);
            // Captures bar by reference, so bar must outlive the render call that uses the
            // callback.
            job.progress = [&bar](std::uint64_t done, std::uint64_t total) { bar->update(done, total); };
        }

        const Audio output = renderer.render(input, job);
        // Ends the bar's line before the summary is printed. If render throws, the destructor does
        // this as the stack unwinds, ahead of the error message.
        if (bar)
            bar->finish();
        writeAudioFile(settings.outputPath, output);
        const double peak = peakDbfs(output);
        if (!settings.quiet)
            std::printf("Wrote %s: %s, %zu channels, %.0f Hz, %.2f s, peak %.1f dBFS\n", settings.outputPath.c_str(),
                        outputFormatName(settings.format).c_str(), output.channels.size(), output.sampleRate,
                        static_cast<double>(output.frames()) / output.sampleRate, peak);
        // The suggested value is rounded up to the next tenth before its sign is changed: a peak
        // of 2.31 dB gives ceil(23.1) / 10 = 2.4 and prints -2.4. Rounding to nearest would give
        // -2.3, short of the excess.
        if (!settings.quiet && peak > 0.0)
            std::printf("The output goes %.1f dB above full scale: the float file keeps it, but to play it without "
                        "clipping set MasterGain=%.1f or lower.\n",
                        peak, -std::ceil(peak * 10.0) / 10.0);
        return 0;
    } catch (const UsageError& e) {
        return fail(e.what(), 2);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to hold the input and the output; render a shorter sound", 1);
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
}
