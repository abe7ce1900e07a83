#pragma once

#include "plugin/BusLayouts.h"
#include "plugin/HostParameters.h"
#include "plugin/ParameterDispatch.h"
#include "plugin/PluginState.h"
#include "plugin/RoomPresets.h"
#include "plugin/BypassCrossfader.h"
#include "plugin/CoordinateSynchronizer.h"
#include "plugin/HalvoxAudioProcessorBase.h"
#include "plugin/IPluginEditorFactory.h"
#include "plugin/MasterGainSmoother.h"
#include "plugin/ipc/HalvoxParameterClient.h"

#include "editor/kit/BoolValue.h"
#include "editor/kit/ConcurrentListenerList.h"
#include "editor/kit/Factory.h"
#include "editor/kit/Markers.h"
#include "editor/scaling/PersistentPropertySet.h"
#include "editor/scaling/PreferenceHandler.h"

#include "data/IHrir.h"
#include "engine/EngineManager.h"
#include "engine/ISpatialProcessorFactory.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"
#include "rooms/VirtualAcoustics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/any.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halvox {

// The full path of the data folder: "HalvoxKORVO2" in "Orlem" in the machine's common
// application-data folder. Nothing is created or tested.
std::string getDataDirectory();

// The per-format processor factories an engine is built from.
struct EngineParts {
    std::unique_ptr<velk::ISpatialProcessorFactory> spatialProcessorFactory;
    std::unique_ptr<velk::IReverbFilterFactory> reverbFilterFactory;
};
using EnginePartsSource = std::function<EngineParts()>;

// The factories of the shipped plug-in.
EngineParts createEngineParts();

// The host-facing processor of one plug-in instance; owns the whole DSP side.
class HalvoxAudioProcessor : public HalvoxAudioProcessorBase,
                             public juce::AudioProcessorValueTreeState::Listener,
                             private IBlockRenderer,
                             private juce::Timer {
public:
    using RoomDictionary = tamb::IDictionary<velk::VirtualAcoustics::Type, int>;

    // edition 0 is Korvo, 1 Tesso.
    HalvoxAudioProcessor(const std::string& name, const std::vector<ChannelPair>* acceptedPairs, int edition,
                         const RoomDictionary* roomDictionary, std::unique_ptr<IPluginEditorFactory> editorFactory);
    // The same with other engine parts (tests measure the processor with their own).
    HalvoxAudioProcessor(const std::string& name, const std::vector<ChannelPair>* acceptedPairs, int edition,
                         const RoomDictionary* roomDictionary, std::unique_ptr<IPluginEditorFactory> editorFactory,
                         const EnginePartsSource& engineParts);
    ~HalvoxAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return juce::String::fromUTF8(name.c_str()); }
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int size) override;
    void numChannelsChanged() override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    // The plug-in's own "Bypass": hosts show it as their bypass instead of JUCE adding one.
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    // juce::AudioProcessorValueTreeState::Listener
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // HalvoxAudioProcessorBase
    const ParameterIds& getParameterIds() const override { return *parameterIds; }
    void addProcessorListener(ProcessorListener* listener) override { processorListeners.add(listener); }
    void removeProcessorListener(ProcessorListener* listener) override { processorListeners.remove(listener); }
    void addIOListener(IOListener* listener) override { ioListeners.add(listener); }
    void removeIOListener(IOListener* listener) override { ioListeners.remove(listener); }
    bool isSignalPresent() const override { return signalPresent.load(); }
    bool isHeadRotationActive() const override;
    void setEngineEnabled(bool enabled) override;
    XYPadState getXYPadState() const override { return {xyPadState.load()}; }
    void setXYPadState(XYPadState state) override { xyPadState.exchange(state.bits); }
    CoordinateSynchronizer& getCoordinateSynchronizer() override { return coordinateSynchronizer; }

    int getEdition() const { return edition; }
    velk::IParameterSet& getParameterSet() { return *parameterSet; }
    velk::IHrir& getHrir() { return hrir; }
    boost::any& getClarityHolder() { return clarityHolder; }
    IBoolValue& getEngineReady() { return engineReady; }
    IPersistentPropertySet& getPersistentPropertySet() { return persistentPropertySet; }
    juce::AudioProcessorValueTreeState& getValueTreeState() { return valueTreeState; }
    const std::vector<ParameterKey>& getParameterKeys() const { return parameterKeys; }

    // The largest internal block: longer host blocks go through in pieces of it.
    static constexpr int maxInternalBlockSize = 32768;
    // The internal block B for a host block: the smallest power of two above it, at most
    // maxInternalBlockSize.
    static int internalBlockSize(int samplesPerBlock);

protected:
    // The folder prepare hands to the engine; tests give their own.
    virtual std::string getDataDirectory() const { return ::halvox::getDataDirectory(); }
    // The clock of the program-change guard; tests give their own.
    virtual std::uint32_t getMillisecondCounter() const { return juce::Time::getMillisecondCounter(); }

    // Notifications for the parameter and state handling.
    void notifyRefreshRequested(const juce::String& parameterId);
    void notifyStateLoaded();
    void notifyOutputFormatChanged();

private:
    void renderBlock(juce::AudioBuffer<float>& buffer) override;
    // Sets every host parameter that holds a value that is not finite back to its last finite
    // value, telling the host. Not on the audio thread: it notifies the host.
    void restoreNonFiniteParameters();
    void timerCallback() override { restoreNonFiniteParameters(); }
    int parameterIndexOf(const juce::String& parameterId) const;

    struct PreparedConfig {
        int blockSize = 0;
        double sampleRate = 0.0;
        int inputs = -1;
        bool operator==(const PreparedConfig&) const = default;
    };

    static constexpr std::size_t masterGainSmootherCount = 16;

    // Declaration order is construction order; the destructor drops the engine first.
    std::string name;
    const std::vector<ChannelPair>* acceptedPairs;
    int edition;
    const RoomDictionary* roomDictionary;
    const ParameterIds* parameterIds;
    std::unique_ptr<IPluginEditorFactory> editorFactory;
    BypassCrossfader bypassCrossfader;
    std::uint32_t lastStateLoadMs = 0;
    int programChangeGuardMs = 500;
    std::atomic<std::uint64_t> xyPadState{XYPadState{}.bits};
    std::atomic<bool> signalPresent{false};
    std::vector<MasterGainSmoother> masterGainSmoothers;
    std::vector<RoomPreset> roomPresets;
    int currentProgram = 0;
    const StateIdentifiers stateIds; // "HALVOXPLUGINSTATE", "xyPadZoom", "xyPadView", "OutputMode"
    std::unique_ptr<velk::IEngineManager> engineManager;
    halvoxIPC::IHalvoxParameterClient* headRotationClient = nullptr;
    std::unique_ptr<velk::IParameterSet> parameterSet;
    boost::any clarityHolder;
    juce::AudioProcessorValueTreeState valueTreeState;
    ConcurrentListenerList<ProcessorListener> processorListeners;
    ConcurrentListenerList<IOListener> ioListeners;
    std::vector<ParameterKey> parameterKeys;
    juce::AudioProcessorParameter* bypassParameter = nullptr; // owned by the value-tree state
    // Per host parameter (in parameterKeys order) its last finite value in real units, and the
    // parameters that the host set to a value that is not finite since the last restore.
    std::vector<std::atomic<float>> lastFiniteValues;
    std::atomic<std::uint64_t> nonFiniteParameters{0};
    std::unique_ptr<juce::XmlElement> loadedState;
    CoordinateSynchronizer coordinateSynchronizer;
    ParameterDispatch parameterDispatch;
    velk::IHrir& hrir;
    BoolValue engineReady;
    Factory guiFactory;
    PersistentPropertySet persistentPropertySet;
    IPreferenceHandler* preferenceHandler;
    std::vector<std::unique_ptr<ISynchronizer>> synchronizers;

    PreparedConfig lastGoodPrepare; // host thread only
};

} // namespace halvox
