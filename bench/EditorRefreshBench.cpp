// What an open plug-in window costs its message thread while a host automates one parameter.
//
//     EditorRefreshBench [--parameter KEY] [--rate HZ] [--seconds S] [--data FOLDER]
//
// Opens the shipped window on the display (run it under xvfb-run), prepares the processor
// with the data files in FOLDER (default $HALVOX_TEST_DATA_DIR), and writes KEY (default
// "Occlusion") from a host thread HZ times a second (default 100) along a slow sine, while
// the message thread runs its loop for S seconds (default 10). Prints the message thread's
// user and system CPU time per second of wall time and the host writes made; "--parameter
// none" writes nothing.

#include "editor/window/AudioProcessorEditorKorvo.h"
#include "editor/window/PluginEditorKorvoFactory.h"
#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "rooms/VirtualAcoustics.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace halvox;

// Xvfb has no window manager; JUCE asks for atoms it does not have.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The measured stretch of the message loop, apart so that a profiler can count only it:
//     valgrind --tool=callgrind --separate-threads=yes --toggle-collect='*measuredLoop*' ...
[[gnu::noinline]] void measuredLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The calling thread's user and system CPU time, in seconds.
struct CpuTime {
    double user = 0.0, system = 0.0;
    CpuTime operator-(const CpuTime& o) const { return {user - o.user, system - o.system}; }
};

CpuTime threadCpu()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

class Processor : public HalvoxAudioProcessor {
public:
    explicit Processor(std::string dataFolder)
        : HalvoxAudioProcessor("Halvox Korvo 2", &acceptedChannelPairs(), 0, &velk::roomTypeDictionary,
                               std::make_unique<PluginEditorKorvoFactory>()),
          folder(std::move(dataFolder))
    {
    }

    void prepare()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        setBusesLayout(layout);
        setRateAndBufferSizeDetails(48000, 512);
        prepareToPlay(48000, 512);
    }

protected:
    std::string getDataDirectory() const override { return folder; }

private:
    std::string folder;
};

juce::RangedAudioParameter* parameterByKey(HalvoxAudioProcessor& processor, const juce::String& key)
{
    for (const auto& k : processor.getParameterKeys())
        if (k.key == key)
            return k.parameter;
    return nullptr;
}

struct Options {
    juce::String parameter = "Occlusion";
    double rate = 100.0;
    double seconds = 10.0;
    std::string data;
};

bool parse(int argc, char** argv, Options& o)
{
    if (const char* given = std::getenv("HALVOX_TEST_DATA_DIR"))
        o.data = given;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--parameter")
            o.parameter = value;
        else if (name == "--rate")
            o.rate = std::atof(value);
        else if (name == "--seconds")
            o.seconds = std::atof(value);
        else if (name == "--data")
            o.data = value;
        else
            return false;
    }
    return (argc % 2) == 1 && o.rate > 0.0 && o.seconds > 0.0;
}

int run(const Options& o)
{
    Processor processor(o.data);
    processor.prepare();
    juce::RangedAudioParameter* parameter = nullptr;
    if (o.parameter != "none") {
        parameter = parameterByKey(processor, o.parameter);
        if (parameter == nullptr) {
            std::fprintf(stderr, "no parameter %s\n", o.parameter.toRawUTF8());
            return 2;
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    if (editor == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) {
        std::fprintf(stderr, "no window: is there a display?\n");
        return 1;
    }
    editor->setTopLeftPosition(40, 40);
    editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible(true);
    auto* mm = juce::MessageManager::getInstance();
    mm->runDispatchLoopUntil(500); // the first paint and the first refreshes

    std::atomic<bool> running{true};
    std::atomic<long> writes{0};
    std::thread host([&] {
        if (parameter == nullptr)
            return;
        const auto period = std::chrono::duration<double>(1.0 / o.rate);
        auto next = std::chrono::steady_clock::now();
        for (long n = 0; running.load(); ++n) {
            // A slow sine through the middle of the range, as an automation lane draws it.
            parameter->setValueNotifyingHost(float(0.5 + 0.4 * std::sin(double(n) * 0.01)));
            writes.fetch_add(1);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });

    const auto wallStart = std::chrono::steady_clock::now();
    const CpuTime cpuStart = threadCpu();
    measuredLoop(int(o.seconds * 1000.0));
    const CpuTime cpu = threadCpu() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    running = false;
    host.join();

    std::printf("parameter %s, %.0f writes/s for %.1f s\n", o.parameter.toRawUTF8(), double(writes.load()) / wall, wall);
    std::printf("message thread CPU per second: %.2f ms (user %.2f ms, system %.2f ms)\n",
                (cpu.user + cpu.system) / wall * 1000.0, cpu.user / wall * 1000.0, cpu.system / wall * 1000.0);

    processor.editorBeingDeleted(editor.get());
    editor.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--parameter KEY|none] [--rate HZ] [--seconds S] [--data FOLDER]\n", argv[0]);
        return 2;
    }
    // The window keeps its scale in the preferences under HOME: a fresh one each run.
    std::string home = (std::filesystem::temp_directory_path() / "halvox-editor-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);
    XSetErrorHandler(ignoreXError);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = run(options);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
