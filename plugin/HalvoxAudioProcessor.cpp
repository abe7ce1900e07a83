#include "plugin/HalvoxAudioProcessor.h"

#include "plugin/BusLayoutSupport.h"
#include "plugin/HeadRotationSupported.h"
#include "plugin/OutputFormatMapping.h"
#include "plugin/ipc/HalvoxParameterFactory.h"

#include "buffers/MultichannelBuffer.h"
#include "data/HrirReader.h"
#include "data/HrirSingleton.h"
#include "data/Wav.h"
#include "engine/EngineFactory.h"
#include "parameters/ParameterSet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace halvox {

namespace {

// For edition 0, client becomes a non-owning pointer to an object whose ownership moves into the
// returned set; it is read before the move and is valid only as long as that set lives. Other
// editions leave client as it was.
std::unique_ptr<velk::IParameterSet> makeParameterSet(int edition, halvoxIPC::IHalvoxParameterClient*& client)
{
    if (edition == 0) {
        std::unique_ptr<halvoxIPC::IHalvoxParameterClient> c;
        halvoxIPC::HalvoxParameterFactory().createClient(c);
        client = c.get();
        return std::make_unique<HeadRotationSupported<velk::ParameterSet>>(std::move(c));
    }
    auto set = std::make_unique<velk::ParameterSet>();
    set->setRoomType(velk::VirtualAcoustics::LargeRecordingHall, false);
    return set;
}

// Stands in when engine parts are missing: every build fails, so the processor stays
// silent and reports its engine as not ready.
class NoEngineFactory : public IEngineFactory {
public:
    void create(std::unique_ptr<velk::IEngine>&, std::uint64_t, double, std::uint64_t, const std::string&) override
    {
        fail();
    }
    void createCrossfaded(std::unique_ptr<velk::IEngine>&, std::shared_ptr<velk::IEngine>, std::uint64_t, double,
                          std::uint64_t, const std::string&) override
    {
        fail();
    }

private:
    [[noreturn]] static void fail() { throw std::runtime_error("no spatial processor factory"); }
};

// The process-wide set; a reader is built every time and kept only by the first call.
velk::IHrir& sharedHrir()
{
    auto reader = std::make_unique<velk::HrirReader>(std::make_unique<velk::file::WavFactory>(),
                                                     velk::upsampleByZeroInsertion);
    return velk::HrirSingleton::instance(std::move(reader));
}

// Keeps an exact power and rounds others up, within the bound: 512 stays 512 and 513 gives 1024.
// This differs from internalBlockSize, which goes past an exact power.
int smallestPowerOfTwoNotBelow(int n)
{
    if (n <= 0)
        return 0;
    int p = 1;
    while (p < n && p < HalvoxAudioProcessor::maxInternalBlockSize)
        p *= 2;
    return p;
}

} // namespace

std::string getDataDirectory()
{
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
        .getChildFile("Orlem")
        .getChildFile("HalvoxKORVO2")
        .getFullPathName()
        .toStdString();
}

// The result is strictly greater than samplesPerBlock until the bound stops it: 500 gives 512, but
// 512 gives 1024. Zero or a negative size gives 1.
int HalvoxAudioProcessor::internalBlockSize(int samplesPerBlock)
{
    // Bounded, so the doubling never overflows whatever block a host announces.
    int b = 1;
    while (b <= samplesPerBlock && b < maxInternalBlockSize)
        b *= 2;
    return b;
}

HalvoxAudioProcessor::HalvoxAudioProcessor(const std::string& n, const std::vector<ChannelPair>* pairs, int ed,
                                           const RoomDictionary* rooms, std::unique_ptr<IPluginEditorFactory> ef)
    : HalvoxAudioProcessor(n, pairs, ed, rooms, std::move(ef), createEngineParts)
{
}

HalvoxAudioProcessor::HalvoxAudioProcessor(const std::string& n, const std::vector<ChannelPair>* pairs, int ed,
                                           const RoomDictionary* rooms, std::unique_ptr<IPluginEditorFactory> ef,
                                           const EnginePartsSource& engineParts)
    : HalvoxAudioProcessorBase(createBusesProperties(ed)),
      name(n),
      acceptedPairs(pairs),
      edition(ed),
      roomDictionary(rooms),
      parameterIds(getParameterIdsForEdition(ed)),
      editorFactory(std::move(ef)),
      parameterSet(makeParameterSet(ed, headRotationClient)),
      clarityHolder(velk::ExtraParameterSet(velk::ClarityValue(0.0f))),
      valueTreeState(*this, nullptr),
      coordinateSynchronizer(*parameterSet),
      parameterDispatch(*parameterIds, ed, *rooms, *parameterSet, clarityHolder, coordinateSynchronizer),
      hrir(sharedHrir()),
      persistentPropertySet(guiFactory),
      preferenceHandler(&getPreferenceHandler())
{
    setLatencySamples(smallestPowerOfTwoNotBelow(getBlockSize()));

    EngineParts parts = engineParts();
    std::unique_ptr<IEngineFactory> engineFactory;
    if (parts.spatialProcessorFactory && parts.reverbFilterFactory)
        engineFactory = std::make_unique<EngineFactory>(100, std::move(parts.spatialProcessorFactory),
                                                        std::move(parts.reverbFilterFactory), hrir, *parameterSet,
                                                        clarityHolder);
    else
        engineFactory = std::make_unique<NoEngineFactory>();
    engineManager = std::make_unique<velk::EngineManager>(std::move(engineFactory), *parameterSet);

    addParameters({valueTreeState, *parameterIds, edition, *roomDictionary, wrapperType, *this, stateIds.tag},
                  parameterKeys);
    bypassParameter = valueTreeState.getParameter(parameterIds->getBypassId());
    lastFiniteValues = std::vector<std::atomic<float>>(parameterKeys.size());
    for (std::size_t i = 0; i < parameterKeys.size(); ++i) {
        const auto* parameter = parameterKeys[i].parameter;
        lastFiniteValues[i].store(parameter->convertFrom0to1(parameter->getValue()));
    }
    // Where the host left a parameter at a value that is not finite, the message thread puts
    // the last finite one back within 100 ms, so the host and a saved state see that.
    startTimer(100);
    if (wrapperType != wrapperType_VST3)
        buildRoomPresets(roomPresets, edition, valueTreeState);

    const float gain = std::pow(10.0f, parameterSet->getMasterGain() / 20.0f);
    masterGainSmoothers.reserve(masterGainSmootherCount);
    for (std::size_t i = 0; i < masterGainSmootherCount; ++i)
        masterGainSmoothers.emplace_back(gain);

    std::unique_ptr<ISynchronizer> preferences;
    guiFactory.createPreferenceSynchronizer(preferences, persistentPropertySet, *preferenceHandler);
    synchronizers.push_back(std::move(preferences));
}

HalvoxAudioProcessor::~HalvoxAudioProcessor()
{
    stopTimer();
    // The manager's worker may be building an engine from the parameter set, the clarity
    // holder and the HRIR set: it goes before all of them.
    engineManager.reset();
}

void HalvoxAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    const int blockSize = internalBlockSize(samplesPerBlock);
    const int inputs = getTotalNumInputChannels();
    setLatencySamples(blockSize);
    const PreparedConfig config{blockSize, sampleRate, inputs};
    try {
        // Host blocks above B go through the cross-fader in pieces of B, so its lines never
        // need more than 2 B whatever block the host announces.
        bypassCrossfader.prepare(sampleRate, std::min(samplesPerBlock, blockSize), inputs,
                                 getTotalNumOutputChannels(), blockSize);
        // The manager keeps its own copy for the builds it runs later on its worker.
        engineManager->prepare(std::uint64_t(blockSize), sampleRate, std::uint64_t(std::max(0, inputs)),
                               getDataDirectory());
        lastGoodPrepare = config;
        engineReady.set(true);
    } catch (...) {
        // Nothing escapes into the host. An engine left from an earlier prepare may keep
        // playing only if it has the block size (the latency just reported), rate and inputs
        // of this one and the cross-fader's lines were made.
        if (!(config == lastGoodPrepare) || !bypassCrossfader.isPrepared()) {
            engineManager->release();
            lastGoodPrepare = {};
        }
        // Lines half made (an allocation that failed) are dropped: the output is then silent.
        if (!bypassCrossfader.isPrepared())
            bypassCrossfader.release();
        engineReady.set(false);
    }
}

void HalvoxAudioProcessor::releaseResources()
{
    signalPresent.exchange(false);
    engineManager->release();
    // Without this reset, a later prepare that fails with the same values would take the released
    // engine for a usable one.
    lastGoodPrepare = {};
    bypassCrossfader.release();
}

void HalvoxAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bypass is read once per host block, so all pieces of a split block fade in the same
    // direction.
    bypassCrossfader.process(buffer, parameterSet->isBypassed(), *this);
}

void HalvoxAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The cross-fader still calls renderBlock here, so the engine keeps running under bypass and
    // the fade back starts from a live signal.
    bypassCrossfader.process(buffer, true, *this);
}

void HalvoxAudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    // The buffer may hold fewer channels than the bus layout declares, so both counts are limited
    // to what is really there.
    const int totalIn = std::min(getTotalNumInputChannels(), channels);
    const int totalOut = std::min(getTotalNumOutputChannels(), channels);
    const int nIn = std::min(totalIn, 2);

    // The engine receives at most two inputs, so everything after them is cleared as pure output.
    // With six channels in and six out, channels 2 to 5 are emptied as well.
    if (!buffer.hasBeenCleared())
        for (int c = nIn; c < totalOut; ++c)
            buffer.clear(c, 0, frames);

    // One sample beyond the threshold in either direction is enough, and the search stops there. A
    // NaN compares false both times and so does not count as signal.
    bool present = false;
    for (int c = 0; c < nIn && !present; ++c) {
        const float* in = buffer.getReadPointer(c);
        for (int s = 0; s < frames; ++s)
            if (in[s] > 1e-7f || in[s] < -1e-7f) {
                present = true;
                break;
            }
    }
    signalPresent.exchange(present);

    const float gain = std::pow(10.0f, parameterSet->getMasterGain() / 20.0f);
    const int scaled = std::min(totalIn, int(masterGainSmoothers.size()));
    // Each channel has its own smoother because next() is called once per sample; one shared by
    // two channels would be stepped twice per frame.
    for (int c = 0; c < scaled; ++c) {
        float* data = buffer.getWritePointer(c);
        MasterGainSmoother& smoother = masterGainSmoothers[std::size_t(c)];
        for (int s = 0; s < frames; ++s)
            data[s] = (2.35f * smoother.next(gain)) * data[s];
    }

    // Both views are made over the same host pointers, so the engine works in place: its output
    // replaces the input samples, and the mix in the cross-fader later reads the result from this
    // buffer.
    auto input = velk::MultichannelBuffer::borrow(buffer.getArrayOfWritePointers(), std::uint64_t(nIn),
                                                  std::uint64_t(frames));
    auto output = velk::MultichannelBuffer::borrow(buffer.getArrayOfWritePointers(), std::uint64_t(totalOut),
                                                   std::uint64_t(frames));
    engineManager->process(input, output);
}

juce::AudioProcessorEditor* HalvoxAudioProcessor::createEditor()
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    editorFactory->createEditor(editor, *this, valueTreeState, *parameterSet, clarityHolder, engineReady,
                                persistentPropertySet);
    // JUCE takes ownership of the returned editor, so the smart pointer has to let go of it.
    return editor.release();
}

int HalvoxAudioProcessor::getNumPrograms() { return int(roomPresets.size()); }

void HalvoxAudioProcessor::setCurrentProgram(int index)
{
    if (!isProgramChangeAllowed(getMillisecondCounter(), lastStateLoadMs, programChangeGuardMs))
        return;
    // The current index moves only when the selection succeeds, so a refused one leaves the old
    // program reported.
    if (selectProgram(roomPresets, index, parameterKeys, *this))
        currentProgram = index;
}

const juce::String HalvoxAudioProcessor::getProgramName(int index)
{
    if (index < 0 || index >= int(roomPresets.size()))
        return {};
    return roomPresets[std::size_t(index)].getName();
}

void HalvoxAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    // A state saved right after a non-finite value keeps the last finite one.
    restoreNonFiniteParameters();
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    parameterSet->createReloadParameterSet(snapshot);
    // The format is converted here and converted back by toHostOutputFormat on loading, so the two
    // mappings have to stay inverses of each other.
    const int format = fromHostOutputFormat(snapshot->getOutputFormat().getFormat());
    const auto element = createStateElement(stateIds, parameterKeys, format, getXYPadState(), loadedState.get());
    copyXmlToBinary(*element, destination);
}

void HalvoxAudioProcessor::setStateInformation(const void* data, int size)
{
    auto element = parseStateBlob(stateIds, data, size);
    // Data that cannot be parsed changes nothing, not even the time stamp that setCurrentProgram
    // consults.
    if (element == nullptr)
        return;
    lastStateLoadMs = getMillisecondCounter();

    // Every value reaches the dispatch, changed or not: the instance ends in exactly the
    // saved state whatever it held before (the coordinate synchroniser depends on it).
    for (const auto& key : parameterKeys)
        setParameterReachingDispatch(*key.parameter, loadedNormalisedValue(*element, key), *this);

    parameterSet->setOutputFormat(velk::OutputFormat(toHostOutputFormat(loadedOutputFormat(stateIds, *element))), true);
    notifyOutputFormatChanged();
    xyPadState.exchange(loadedXYPadState(stateIds, *element, getXYPadState()).bits);
    // Sent after the parameters, the output format and the pad state are in place, so a listener
    // that reads them sees the loaded values.
    notifyStateLoaded();
    loadedState = std::move(element);
}

void HalvoxAudioProcessor::numChannelsChanged()
{
    ioListeners.call([](IOListener& l) { l.channelsChanged(); });
}

void HalvoxAudioProcessor::parameterChanged(const juce::String& parameterId, float newValue)
{
    // May run on the audio thread: only atomics here; the dispatch ignores what is not finite.
    if (const int index = parameterIndexOf(parameterId); index >= 0) {
        // The mask has one bit per key, so the index has to stay below 64; index 5, for example,
        // sets the bit worth 32. The stored value is left alone in that case, which is what makes
        // the later restore possible.
        if (std::isfinite(newValue))
            lastFiniteValues[std::size_t(index)].store(newValue);
        else
            nonFiniteParameters.fetch_or(std::uint64_t(1) << index);
    }
    parameterDispatch.dispatch(parameterId, newValue);
    notifyRefreshRequested(parameterId);
}

int HalvoxAudioProcessor::parameterIndexOf(const juce::String& parameterId) const
{
    // Limited by both vectors because lastFiniteValues is sized after the keys are filled: a
    // change reported in between yields -1 and is dispatched without being recorded.
    for (std::size_t i = 0; i < parameterKeys.size() && i < lastFiniteValues.size(); ++i)
        if (parameterKeys[i].parameter->paramID == parameterId)
            return int(i);
    return -1;
}

void HalvoxAudioProcessor::restoreNonFiniteParameters()
{
    // Taking and clearing the flags in one atomic step means that a flag raised during the loop is
    // kept for the next call. The loop shifts the mask along with i, so bit i always refers to key
    // i.
    std::uint64_t pending = nonFiniteParameters.exchange(0);
    for (std::size_t i = 0; pending != 0; ++i, pending >>= 1) {
        if ((pending & 1) == 0 || i >= parameterKeys.size())
            continue;
        auto& parameter = *parameterKeys[i].parameter;
        if (std::isfinite(parameter.getValue()))
            continue; // a finite value came in the meantime
        // The gesture brackets the write, so the host sees a complete edit with a start and an
        // end.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost(parameter.convertTo0to1(lastFiniteValues[i].load()));
        parameter.endChangeGesture();
    }
}

bool HalvoxAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    // A null list selects the default pairs.
    return halvox::isBusesLayoutSupported(layout, wrapperType, edition, acceptedPairs ? *acceptedPairs : acceptedChannelPairs());
}

bool HalvoxAudioProcessor::isHeadRotationActive() const
{
    // The client exists only for edition 0, so the null test makes every other edition answer
    // false.
    return headRotationClient != nullptr && headRotationClient->getHeadRotation().isActive();
}

void HalvoxAudioProcessor::setEngineEnabled(bool enabled) { engineManager->setMuted(!enabled); }

void HalvoxAudioProcessor::notifyRefreshRequested(const juce::String& parameterId)
{
    // Listeners run on the thread that changed the parameter, possibly the audio thread, so they
    // must neither block nor touch the user interface.
    processorListeners.call([&parameterId](ProcessorListener& l) { l.refreshRequested(parameterId); });
}

void HalvoxAudioProcessor::notifyStateLoaded()
{
    processorListeners.call([](ProcessorListener& l) { l.stateLoaded(); });
}

void HalvoxAudioProcessor::notifyOutputFormatChanged()
{
    ioListeners.call([](IOListener& l) { l.outputFormatChanged(); });
}

} // namespace halvox
