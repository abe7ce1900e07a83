#include "plugin/HalvoxAudioProcessor.h"

#include "plugin/HeadRotationSupported.h"
#include "plugin/ipc/HalvoxParameterFactory.h"

#include "buffers/MultichannelBuffer.h"
#include "parameters/ParameterSet.h"

#include <algorithm>
#include <cmath>

namespace halvox {

namespace {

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

int smallestPowerOfTwoNotBelow(int n)
{
    if (n <= 0)
        return 0;
    int p = 1;
    while (p < n)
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

int HalvoxAudioProcessor::internalBlockSize(int samplesPerBlock)
{
    int b = 1;
    while (b <= samplesPerBlock)
        b *= 2;
    return b;
}

HalvoxAudioProcessor::HalvoxAudioProcessor(const std::string& n, const std::vector<ChannelPair>* pairs, int ed,
                                           const RoomDictionary* rooms, std::unique_ptr<IPluginEditorFactory> ef)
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
      persistentPropertySet(guiFactory),
      preferenceHandler(&getPreferenceHandler())
{
    setLatencySamples(smallestPowerOfTwoNotBelow(getBlockSize()));

    const float gain = std::pow(10.0f, parameterSet->getMasterGain() / 20.0f);
    masterGainSmoothers.reserve(masterGainSmootherCount);
    for (std::size_t i = 0; i < masterGainSmootherCount; ++i)
        masterGainSmoothers.emplace_back(gain);

    std::unique_ptr<ISynchronizer> preferences;
    guiFactory.createPreferenceSynchronizer(preferences, persistentPropertySet, *preferenceHandler);
    synchronizers.push_back(std::move(preferences));
}

HalvoxAudioProcessor::~HalvoxAudioProcessor() = default;

void HalvoxAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    const int blockSize = internalBlockSize(samplesPerBlock);
    const int inputs = getTotalNumInputChannels();
    bypassCrossfader.prepare(sampleRate, samplesPerBlock, inputs, getTotalNumOutputChannels(), blockSize);
    setLatencySamples(blockSize);
    const PreparedConfig config{blockSize, sampleRate, inputs};
    try {
        dataFolder = getDataDirectory();
        engineReady.set(true);
        lastGoodPrepare = config;
    } catch (...) {
        engineReady.set(false);
    }
}

void HalvoxAudioProcessor::releaseResources()
{
    signalPresent.exchange(false);
    bypassCrossfader.release();
}

void HalvoxAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassCrossfader.process(buffer, parameterSet->isBypassed(), *this);
}

void HalvoxAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassCrossfader.process(buffer, true, *this);
}

void HalvoxAudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const int totalIn = std::min(getTotalNumInputChannels(), channels);
    const int totalOut = std::min(getTotalNumOutputChannels(), channels);
    const int nIn = std::min(totalIn, 2);

    if (!buffer.hasBeenCleared())
        for (int c = nIn; c < totalOut; ++c)
            buffer.clear(c, 0, frames);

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
    for (int c = 0; c < scaled; ++c) {
        float* data = buffer.getWritePointer(c);
        MasterGainSmoother& smoother = masterGainSmoothers[std::size_t(c)];
        for (int s = 0; s < frames; ++s)
            data[s] = (2.35f * smoother.next(gain)) * data[s];
    }

    auto input = velk::MultichannelBuffer::borrow(buffer.getArrayOfWritePointers(), std::uint64_t(nIn),
                                                  std::uint64_t(frames));
    auto output = velk::MultichannelBuffer::borrow(buffer.getArrayOfWritePointers(), std::uint64_t(totalOut),
                                                   std::uint64_t(frames));
    output.clear();
    (void)input;
}

juce::AudioProcessorEditor* HalvoxAudioProcessor::createEditor()
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    editorFactory->createEditor(editor, *this, valueTreeState, *parameterSet, clarityHolder, engineReady,
                                persistentPropertySet);
    return editor.release();
}

// No room presets in this build: the program operations report none.
int HalvoxAudioProcessor::getNumPrograms() { return 0; }

void HalvoxAudioProcessor::setCurrentProgram(int) {}

const juce::String HalvoxAudioProcessor::getProgramName(int) { return {}; }

void HalvoxAudioProcessor::getStateInformation(juce::MemoryBlock&) {}

void HalvoxAudioProcessor::setStateInformation(const void*, int) {}

void HalvoxAudioProcessor::numChannelsChanged()
{
    ioListeners.call([](IOListener& l) { l.channelsChanged(); });
}

void HalvoxAudioProcessor::parameterChanged(const juce::String& parameterId, float)
{
    notifyRefreshRequested(parameterId);
}

bool HalvoxAudioProcessor::isHeadRotationActive() const
{
    return headRotationClient != nullptr && headRotationClient->getHeadRotation().isActive();
}

void HalvoxAudioProcessor::setEngineEnabled(bool) {}

void HalvoxAudioProcessor::notifyRefreshRequested(const juce::String& parameterId)
{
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
