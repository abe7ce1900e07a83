/*
 * Runs one scenario in a process of its own, playing the part of a plug-in host. runChild parses
 * the arguments and swaps /opt for a test folder if asked; except in the standalone scenario, it
 * then starts JUCE, loads the plug-in, prepares it and records what it observes as key=value
 * lines. The isolation has to come before JUCE starts, and the bus layout is set before the
 * instance is prepared. Results leave through the report file, the raw audio file and the exit
 * code.
 */
#include "HostEditor.h"
#include "HostRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace halvox::hosttest {

namespace {

bool writeFile(const char* path, const std::string& text)
{
    std::ofstream f(path);
    f << text;
    return bool(f);
}

// The child sees optFolder in place of /opt, where the plug-in looks for its data folder:
// a private mount namespace, so nothing of the machine's own /opt is read or changed.
bool isolateOpt(const std::string& optFolder, std::string& why)
{
    // Read before unshare, because inside the new user namespace these calls return the overflow
    // id until the maps are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // The user namespace gives the process the right to mount inside its own mount namespace
    // without being root. The kernel refuses a new user namespace to a process with several
    // threads, so this has to run before anything starts one.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        why = "unshare failed";
        return false;
    }
    // Without this the kernel refuses the gid_map line below to an unprivileged process.
    writeFile("/proc/self/setgroups", "deny");
    // Each map line reads inside id, outside id, count: for uid 1000, 0 1000 1 makes that one user
    // id 0 in the namespace.
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        why = "id maps refused";
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(optFolder.c_str(), "/opt", nullptr, MS_BIND | MS_REC, nullptr) != 0) {
        why = "bind mount failed";
        return false;
    }
    return true;
}

struct Args {
    Scenario scenario;
    std::string vst3, report, audio, app;
};

// Reads key and value pairs. A last key without a value and an unknown key are ignored, and
// switches count as on just for the value 1. Text that is no number makes std::stoi and its
// relatives throw, which is not caught here.
Args parse(int argc, char** argv)
{
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--scenario") a.scenario.name = value;
        else if (key == "--vst3") a.vst3 = value;
        else if (key == "--report") a.report = value;
        else if (key == "--audio") a.audio = value;
        else if (key == "--opt") a.scenario.optFolder = value;
        else if (key == "--rate") a.scenario.sampleRate = std::stod(value);
        else if (key == "--block") a.scenario.block = std::stoi(value);
        else if (key == "--inputs") a.scenario.inputs = std::stoi(value);
        else if (key == "--outputs") a.scenario.outputs = std::stoi(value);
        else if (key == "--blocks") a.scenario.blocks = std::stoi(value);
        else if (key == "--bypass") a.scenario.bypass = value == "1";
        else if (key == "--impulse-at") a.scenario.impulseAt = std::stol(value);
        else if (key == "--ramp") a.scenario.ramp = value == "1";
        else if (key == "--scale") a.scenario.scale = std::stod(value);
        else if (key == "--picture") a.scenario.picture = value;
        else if (key == "--writes") a.scenario.writes = value;
        else if (key == "--frames") a.scenario.frames = value;
        else if (key == "--app") a.app = value;
        else if (key == "--output-format") a.scenario.outputFormat = std::stoi(value);
        else if (key == "--first-block") a.scenario.firstBlock = std::stoi(value);
        else if (key == "--garbage") a.scenario.garbage = value == "1";
    }
    return a;
}

// Counts other than one and two become discrete channels without speaker positions, so 16 gives
// sixteen unnamed channels.
juce::AudioChannelSet setOf(int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono()
         : channels == 2 ? juce::AudioChannelSet::stereo()
                         : juce::AudioChannelSet::discreteChannels(channels);
}

// Lets messages and timers of this thread run for the given milliseconds; it has to be called on
// the message thread.
void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The host's state of an instance and, inside its "IComponent" part, the plug-in's own blob.
struct HostState {
    std::unique_ptr<juce::XmlElement> outer;
    // Points into outer and is valid as long as that lives. own is a separately parsed copy, so
    // changing it does not change outer until it is encoded back into the text of component.
    juce::XmlElement* component = nullptr;
    std::unique_ptr<juce::XmlElement> own;
};

HostState hostStateOf(juce::AudioPluginInstance& instance)
{
    HostState h;
    juce::MemoryBlock data;
    instance.getStateInformation(data);
    h.outer = juce::AudioProcessor::getXmlFromBinary(data.getData(), int(data.getSize()));
    h.component = h.outer != nullptr ? h.outer->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock own;
    // JUCE's Base64 form puts the size in front, so it must be paired with toBase64Encoding, as
    // setOutputFormat does. own stays null if the part is missing or does not decode.
    if (h.component != nullptr && own.fromBase64Encoding(h.component->getAllSubText()))
        h.own = juce::AudioProcessor::getXmlFromBinary(own.getData(), int(own.getSize()));
    return h;
}

std::unique_ptr<juce::XmlElement> ownStateOf(juce::AudioPluginInstance& instance) { return hostStateOf(instance).own; }

// Gives a hosted instance another output format through its state, as a saved project
// would: the plug-in's own blob gets another "OutputMode".
bool setOutputFormat(juce::AudioPluginInstance& instance, int format)
{
    HostState h = hostStateOf(instance);
    if (h.own == nullptr)
        return false;
    // Format 2 gives (2 + 0.4) / 100 = 0.024. The extra 0.4 keeps the value away from a step's
    // edge: times 100 it is 2.4, which yields 2 whether truncated or rounded.
    h.own->setAttribute("OutputMode", juce::String((float(format) + 0.4f) / 100.0f, 7));
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary(*h.own, changed);
    // The old text has to go first, because hostStateOf reads all text of the element joined
    // together.
    h.component->deleteAllTextElements();
    h.component->addTextElement(changed.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*h.outer, result);
    instance.setStateInformation(result.getData(), int(result.getSize()));
    return true;
}

// Runs n blocks (a noise burst in the first two when burst is set, else silence) and
// appends every output sample; tells whether all were finite.
bool playBlocks(juce::AudioPluginInstance& p, const Scenario& s, int n, bool burst, std::vector<float>* out = nullptr)
{
    // processBlock works in place, so one buffer must hold the larger of the two channel counts.
    const int channels = std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::MidiBuffer midi;
    // The fixed seed gives the same noise on each call, so two instances played in turn hear
    // identical input.
    juce::Random noise(5);
    bool finite = true;
    for (int b = 0; b < n; ++b) {
        juce::AudioBuffer<float> buffer(channels, s.block);
        buffer.clear();
        if (burst && b < 2)
            for (int i = 0; i < s.block; ++i)
                buffer.setSample(0, i, 0.5f * (noise.nextFloat() - 0.5f));
        p.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < s.block; ++i) {
                const float v = buffer.getSample(c, i);
                finite = finite && std::isfinite(v);
                if (out != nullptr)
                    out->push_back(v);
            }
    }
    return finite;
}

} // namespace

// Returns 0 when the scenario ran to its end, 1 when no plug-in type or instance could be had, and
// 3 when the isolation failed. Measured results go into the report and do not change the code.
int runChild(int argc, char** argv)
{
    Args args = parse(argc, argv);
    juce::StringPairArray out;
    const auto finish = [&](int code) {
        juce::String text;
        for (const auto& key : out.getAllKeys())
            text << key << "=" << out[key] << "\n";
        juce::File(args.report).replaceWithText(text);
        return code;
    };

    if (!args.scenario.optFolder.empty()) {
        std::string why;
        if (!isolateOpt(args.scenario.optFolder, why)) {
            out.set("isolation", juce::String(why));
            return finish(3);
        }
    }

    if (args.scenario.name == "editor" || args.scenario.name == "standalone")
        writeScaleFactor(args.scenario.scale);
    if (args.scenario.name == "standalone") {
        runStandaloneScenario(juce::String(args.app), juce::String(args.scenario.picture), out);
        return finish(0);
    }

    // Makes this thread the message thread. It is declared before the format and the instances, so
    // it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, args.vst3);
    out.set("types", juce::String(types.size()));
    if (types.isEmpty())
        return finish(1);
    const juce::PluginDescription& d = *types[0];
    out.set("name", d.name);
    out.set("manufacturer", d.manufacturerName);
    out.set("version", d.version);
    out.set("category", d.category);
    out.set("instrument", d.isInstrument ? "1" : "0");
    out.set("format", d.pluginFormatName);

    const Scenario& s = args.scenario;
    juce::String error;
    auto instance = format.createInstanceFromDescription(d, s.sampleRate, s.block, error);
    if (instance == nullptr) {
        out.set("error", error);
        return finish(1);
    }

    out.set("acceptsMidi", instance->acceptsMidi() ? "1" : "0");
    out.set("producesMidi", instance->producesMidi() ? "1" : "0");
    out.set("tail", juce::String(instance->getTailLengthSeconds()));
    const auto& parameters = instance->getParameters();
    out.set("parameters", juce::String(parameters.size()));
    juce::StringArray names;
    for (auto* p : parameters)
        names.add(p->getName(64));
    out.set("parameterNames", names.joinIntoString("|"));
    auto* bypass = instance->getBypassParameter();
    out.set("bypassIndex", juce::String(bypass != nullptr ? bypass->getParameterIndex() : -1));
    out.set("inputBusDefault", juce::String(instance->getTotalNumInputChannels()));
    out.set("outputBusDefault", juce::String(instance->getTotalNumOutputChannels()));

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(setOf(s.inputs));
    layout.outputBuses.add(setOf(s.outputs));
    // A refused layout is reported and the run goes on, which is why later code asks the instance
    // for its channel counts.
    out.set("layoutAccepted", instance->setBusesLayout(layout) ? "1" : "0");

    out.set("latencyBeforePrepare", juce::String(instance->getLatencySamples()));
    // Prepares twice without a release in between, as when a host changes its block size; the
    // latency reported below is read after the second call.
    if (s.firstBlock > 0)
        instance->prepareToPlay(s.sampleRate, s.firstBlock);
    instance->prepareToPlay(s.sampleRate, s.block);
    pump(300); // the plug-in's latency change reaches the host through its message queue
    out.set("latency", juce::String(instance->getLatencySamples()));

    if (s.name == "state") {
        // Save from one instance, load into others, save again: a host keeps projects so.
        const auto stateOf = [](juce::AudioPluginInstance& p) {
            juce::MemoryBlock m;
            p.getStateInformation(m);
            return m;
        };
        const auto valuesOf = [](juce::AudioPluginInstance& p) {
            juce::StringArray v;
            for (auto* parameter : p.getParameters())
                v.add(juce::String(parameter->getValue(), 6));
            return v.joinIntoString(",");
        };
        const auto& own = instance->getParameters();
        // Sets each third parameter except bypass. Parameter 3 gets 1 if discrete, else 3 * 37 %
        // 100 = 11, so 0.11.
        for (int i = 0; i < own.size(); i += 3)
            if (own[i] != bypass)
                own[i]->setValueNotifyingHost(own[i]->isDiscrete() ? float(i % 2) : float((i * 37) % 100) / 100.0f);
        pump(100);
        const auto saved = stateOf(*instance);

        auto fresh = format.createInstanceFromDescription(d, s.sampleRate, s.block, error);
        auto used = format.createInstanceFromDescription(d, s.sampleRate, s.block, error);
        if (fresh == nullptr || used == nullptr) {
            out.set("error", error);
            return finish(1);
        }
        // Shows that the saved state differs from the defaults; if it did not, the comparison of
        // the fresh instance further down would prove nothing.
        out.set("freshDiffers", stateOf(*fresh) == saved ? "0" : "1");
        // The second instance has been used: polar mode, moved source, other values.
        const auto& other = used->getParameters();
        // Touches the odd indices, which include parameters the first instance left at their
        // defaults, so that loading has to reset them too.
        for (int i = 1; i < other.size(); i += 2)
            if (other[i] != bypass)
                other[i]->setValueNotifyingHost(0.9f);
        other[0]->setValueNotifyingHost(1.0f);
        pump(100);

        fresh->setStateInformation(saved.getData(), int(saved.getSize()));
        used->setStateInformation(saved.getData(), int(saved.getSize()));
        pump(100);
        out.set("stateSize", juce::String(int(saved.getSize())));
        out.set("freshSavesTheSame", stateOf(*fresh) == saved ? "1" : "0");
        out.set("usedSavesTheSame", stateOf(*used) == saved ? "1" : "0");
        out.set("savedValues", valuesOf(*instance));
        out.set("freshValues", valuesOf(*fresh));
        out.set("usedValues", valuesOf(*used));
        fresh.reset();
        used.reset();
    }

    if (s.name == "nonfinite") {
        // Every parameter in turn, in a pair of fresh instances: one gets NaN, +inf and -inf
        // and then a valid value, the other the valid value alone.
        const auto make = [&]() -> std::unique_ptr<juce::AudioPluginInstance> {
            auto p = format.createInstanceFromDescription(d, s.sampleRate, s.block, error);
            if (p == nullptr)
                return nullptr;
            p->setBusesLayout(layout);
            p->prepareToPlay(s.sampleRate, s.block);
            if (!setOutputFormat(*p, s.outputFormat))
                return nullptr;
            pump(20);
            return p;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (int i = 0; i < parameters.size(); ++i) {
            auto a = make(), b = make();
            if (a == nullptr || b == nullptr) {
                out.set("error", "no instance: " + error);
                return finish(1);
            }
            auto* pa = a->getParameters()[i];
            auto* pb = b->getParameters()[i];
            playBlocks(*a, s, 5, false);
            playBlocks(*b, s, 5, false);
            const float before = pa->getValue();
            pa->setValueNotifyingHost(nan);
            bool finite = playBlocks(*a, s, 1, false);
            // The host hears back from the plug-in on the message thread.
            for (int wait = 0; wait < 100 && pa->getValue() != before; ++wait)
                pump(10);
            // The loop above waits up to about a second. A NaN is unequal to any number, so it
            // goes on while the host still shows NaN.
            const bool readBack = pa->getValue() == before;
            // The plug-in tells the host from its own message thread; the host hands that on
            // to the controller on its next timer. Automation goes on after that.
            pump(100);
            pa->setValueNotifyingHost(inf);
            // playBlocks stands left of && so that it runs even after an earlier failure;
            // otherwise a would fall behind b in blocks.
            finite = playBlocks(*a, s, 1, false) && finite;
            pa->setValueNotifyingHost(-inf);
            finite = playBlocks(*a, s, 1, false) && finite;
            // Catches up with the three blocks a played with NaN, +inf and -inf, so both have
            // played eight when the valid value arrives.
            playBlocks(*b, s, 3, false);
            // A discrete parameter is flipped to the other end, so the valid value is a real
            // change: 0 becomes 1.
            const float valid = pa->isDiscrete() ? (before >= 0.5f ? 0.0f : 1.0f) : 0.37f;
            pa->setValueNotifyingHost(valid);
            pb->setValueNotifyingHost(valid);
            finite = playBlocks(*a, s, 60, false) && finite;
            playBlocks(*b, s, 60, false);
            pump(50);
            std::vector<float> outA, outB;
            // Two blocks of noise and 18 of silence, so the tail after the burst is compared too.
            finite = playBlocks(*a, s, 20, true, &outA) && finite;
            playBlocks(*b, s, 20, true, &outB);
            double errorEnergy = 0.0, energy = 0.0;
            for (std::size_t t = 0; t < outA.size() && t < outB.size(); ++t) {
                const double e = double(outA[t]) - outB[t];
                errorEnergy += e * e;
                energy += double(outB[t]) * outB[t];
            }
            juce::StringArray valuesA, valuesB;
            for (auto* p : a->getParameters())
                valuesA.add(juce::String(p->getValue(), 6));
            for (auto* p : b->getParameters())
                valuesB.add(juce::String(p->getValue(), 6));
            const auto ownA = ownStateOf(*a);
            const auto ownB = ownStateOf(*b);
            const bool sameState = ownA != nullptr && ownB != nullptr && ownA->isEquivalentTo(ownB.get(), false);
            // Identical output gives 10 * log10(1e-30) = -300 dB, where the small term avoids the
            // logarithm of zero. If b is silent there is nothing to divide by, so the result is 0
            // when a made a sound and -300 when it did not.
            const double db = energy > 0.0 ? 10.0 * std::log10(errorEnergy / energy + 1e-30) : (errorEnergy > 0.0 ? 0.0 : -300.0);
            // Fields in order: name, all finite, value read back, error in dB, same parameter
            // values, same saved state.
            out.set("p" + juce::String(i), juce::String(pa->getName(64)) + "," + (finite ? "1" : "0") + ","
                                               + (readBack ? "1" : "0") + "," + juce::String(db, 1) + ","
                                               + (valuesA == valuesB ? "1" : "0") + "," + (sameState ? "1" : "0"));
            if (!sameState && ownA != nullptr && ownB != nullptr) {
                juce::String diff;
                for (int k = 0; k < ownA->getNumAttributes(); ++k)
                    if (ownA->getAttributeValue(k) != ownB->getStringAttribute(ownA->getAttributeName(k)))
                        diff << ownA->getAttributeName(k) << "=" << ownA->getAttributeValue(k) << "/"
                             << ownB->getStringAttribute(ownA->getAttributeName(k)) << " ";
                out.set("s" + juce::String(i), diff);
            }
            if (valuesA != valuesB)
                out.set("d" + juce::String(i), valuesA.joinIntoString(" ") + " / " + valuesB.joinIntoString(" "));
            a->releaseResources();
            b->releaseResources();
        }
    }

    if (s.name == "render") {
        if (s.bypass && bypass != nullptr) {
            bypass->setValueNotifyingHost(1.0f);
            pump(50);
        }
        const int channels = std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        std::vector<std::vector<float>> rendered{std::size_t(channels)};
        juce::MidiBuffer midi;
        for (int b = 0; b < s.blocks; ++b) {
            juce::AudioBuffer<float> buffer(channels, s.block);
            buffer.clear();
            // Fills the output-only channels with NaN, 7e37 and the subnormal 1e-40 in turn, so
            // that a plug-in that reads them or adds to them gives itself away in the output.
            if (s.garbage)
                for (int c = instance->getTotalNumInputChannels(); c < channels; ++c)
                    for (int i = 0; i < s.block; ++i)
                        buffer.setSample(c, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                               : i % 3 == 1 ? 7e37f : 1e-40f);
            // The position runs on across blocks: with 480 samples, sample 5 of block 2 is 2 * 480
            // + 5 = 965. The multiplication is done in long.
            for (int c = 0; c < instance->getTotalNumInputChannels(); ++c)
                for (int i = 0; i < s.block; ++i)
                    buffer.setSample(c, i, renderInput(s, c, long(b) * s.block + i));
            instance->processBlock(buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < s.block; ++i)
                    rendered[std::size_t(c)].push_back(buffer.getSample(c, i));
        }
        // Raw floats in the machine's byte order, one whole channel after the other; a reader
        // needs channels and frames from the report to split them.
        std::ofstream audio(args.audio, std::ios::binary);
        for (const auto& channel : rendered)
            audio.write(reinterpret_cast<const char*>(channel.data()), std::streamsize(channel.size() * sizeof(float)));
        out.set("channels", juce::String(channels));
        out.set("frames", juce::String(rendered.empty() ? 0 : rendered[0].size()));
    }

    if (s.name == "editor")
        runEditorScenario(*instance, s, out);

    instance->releaseResources();
    instance.reset();
    // Lets messages still queued after the instance is gone run before JUCE shuts down.
    pump(20);
    return finish(0);
}

} // namespace halvox::hosttest
