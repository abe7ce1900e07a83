/*
 * Runs one test scenario in a separate process and turns what that process leaves behind into a
 * Report. The scenario's fields become command line options for this same executable, and the
 * child answers through a text report and an optional raw audio file in a temporary folder.
 * Console output and the exit code complete the result. The input signal is a pure function of
 * channel and sample index, so expected output can be recomputed for any sample.
 */
#include "HostRun.h"

#include <juce_core/juce_core.h>

#include <fstream>

#ifndef HALVOX_VST3_BUNDLE
#error "HALVOX_VST3_BUNDLE names the built plug-in"
#endif

namespace halvox::hosttest {

float renderInput(const Scenario& s, int channel, long t)
{
    // Repeats every 211 samples and stays from -0.5 to just under 0.5 for t >= 0. At t = 0 channel
    // 0 gives -0.5 and channel 1 gives 13 / 211 - 0.5, about -0.438, so swapped channels show up.
    if (s.ramp)
        return float((t * 7 + channel * 13) % 211) / 211.0f - 0.5f;
    return channel == 0 && t == s.impulseAt ? 0.5f : 0.0f;
}

Report runScenario(const Scenario& s)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getNonexistentChildFile("halvox-host-run", "", false);
    dir.createDirectory();
    const auto reportFile = dir.getChildFile("report.txt");
    const auto audioFile = dir.getChildFile("audio.f32");

    juce::StringArray command{self.getFullPathName(), "--scenario", juce::String(s.name),
                              "--vst3", juce::File(HALVOX_VST3_BUNDLE).getFullPathName(),
                              "--report", reportFile.getFullPathName(), "--audio", audioFile.getFullPathName(),
                              "--rate", juce::String(s.sampleRate), "--block", juce::String(s.block),
                              "--inputs", juce::String(s.inputs), "--outputs", juce::String(s.outputs),
                              "--blocks", juce::String(s.blocks), "--bypass", s.bypass ? "1" : "0",
                              "--impulse-at", juce::String(s.impulseAt), "--ramp", s.ramp ? "1" : "0",
                              "--output-format", juce::String(s.outputFormat),
                              "--first-block", juce::String(s.firstBlock), "--garbage", s.garbage ? "1" : "0"};
    if (!s.optFolder.empty())
        command.addArray({"--opt", juce::String(s.optFolder)});
    if (s.name == "standalone")
        command.addArray({"--app", HALVOX_STANDALONE_APP});
    if (s.name == "editor" || s.name == "standalone") {
        // The window needs a display: a virtual one of its own.
        command.addArray({"--scale", juce::String(s.scale), "--picture", juce::String(s.picture)});
        // JUCE drops empty arguments, which would shift every pair after them.
        if (!s.writes.empty())
            command.addArray({"--writes", juce::String(s.writes), "--frames", juce::String(s.frames)});
        // The wrapper goes in front and runs the child's command as its own arguments; -a picks a
        // free display number, so runs side by side do not collide.
        juce::StringArray onDisplay{HALVOX_XVFB_RUN, "-a", "-s", "-screen 0 1920x1080x24"};
        onDisplay.addArray(command);
        command = onDisplay;
    }

    Report r;
    juce::ChildProcess child;
    if (child.start(command)) {
        // Drained before the wait, since a child blocked on a full pipe would never exit. If the
        // start fails, exitCode keeps its -1.
        r.log = child.readAllProcessOutput().toStdString();
        child.waitForProcessToFinish(120000);
        r.exitCode = int(child.getExitCode());
    }

    juce::StringArray lines;
    reportFile.readLines(lines);
    // Splits at the first "=", so a value may itself contain one; a repeated key keeps its last
    // value.
    for (const auto& line : lines)
        if (line.contains("="))
            r.values[line.upToFirstOccurrenceOf("=", false, false).toStdString()] =
                line.fromFirstOccurrenceOf("=", false, false).toStdString();
    if (r.has("channels") && audioFile.existsAsFile()) {
        const int channels = std::stoi(r.get("channels"));
        const long frames = std::stol(r.get("frames"));
        std::ifstream audio(audioFile.getFullPathName().toStdString(), std::ios::binary);
        // The file holds whole channels one after another, not interleaved frames. The buffers
        // start at zero, so a short file leaves zeros at the end.
        r.output.assign(std::size_t(channels), std::vector<float>(std::size_t(frames)));
        for (auto& channel : r.output)
            audio.read(reinterpret_cast<char*>(channel.data()), std::streamsize(channel.size() * sizeof(float)));
    }
    dir.deleteRecursively();
    return r;
}

} // namespace halvox::hosttest
