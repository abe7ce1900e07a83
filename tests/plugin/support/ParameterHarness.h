/*
 * Wires a chain that a test can drive from the host's end. A value set on a host parameter arrives
 * in parameterChanged, goes on to the dispatcher, and its effect is read from the parameter set or
 * through clarity(). The edition number picks the ids, the starting room and the room dictionary
 * together, so the three agree. Members are built in the order they are declared, and the later
 * ones take references to the earlier ones.
 */
#pragma once

// The host parameters with everything behind them, without the processor: a bare
// juce::AudioProcessor that owns a value-tree state, a parameter set, the clarity holder,
// the coordinate synchroniser and the dispatch, wired as the processor wires them.

#include "plugin/CoordinateSynchronizer.h"
#include "plugin/HostParameters.h"
#include "plugin/ParameterDispatch.h"
#include "plugin/ParameterIds.h"
#include "plugin/PluginState.h"

#include "parameters/ParameterSet.h"
#include "rooms/VirtualAcoustics.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/any.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvox::test {

class BareProcessor : public juce::AudioProcessor {
public:
    const juce::String getName() const override { return "bare"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

// Edition 1 starts in the large recording hall; other editions keep the room a new ParameterSet
// has.
inline std::unique_ptr<velk::ParameterSet> makeEditionParameterSet(int edition)
{
    auto set = std::make_unique<velk::ParameterSet>();
    if (edition == 1)
        set->setRoomType(velk::VirtualAcoustics::LargeRecordingHall, false);
    return set;
}

inline const RoomDictionary& roomsOf(int edition)
{
    if (edition == 1)
        return velk::roomTypeDictionaryTesso;
    return velk::roomTypeDictionary;
}

// Hands itself to addParameters as the listener and counts the changes that reach it, so a test
// can check how often a value was passed on as well as what it did.
class ParameterHarness : public juce::AudioProcessorValueTreeState::Listener {
public:
    // The edition must be one that getParameterIdsForEdition knows, because its result is
    // dereferenced at once.
    explicit ParameterHarness(int edition = 0,
                              juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined)
        : edition(edition),
          ids(*getParameterIdsForEdition(edition)),
          parameters(makeEditionParameterSet(edition)),
          clarityHolder(velk::ExtraParameterSet(velk::ClarityValue(0.0f))),
          valueTreeState(processor, nullptr),
          synchronizer(*parameters),
          dispatcher(ids, edition, roomsOf(edition), *parameters, clarityHolder, synchronizer)
    {
        // Runs in the body because stateIds, keys and the counters are declared after the
        // dispatcher: here they exist, and a change reported during registration would find them
        // ready.
        addParameters({valueTreeState, ids, edition, roomsOf(edition), wrapper, *this, stateIds.tag}, keys);
    }

    // Counted after the dispatch, so a change whose dispatch throws is not counted.
    void parameterChanged(const juce::String& id, float value) override
    {
        dispatcher.dispatch(id, value);
        ++changes[id.toStdString()];
        ++totalChanges;
    }

    // The id must belong to a registered parameter: the state returns null for an unknown one, and
    // the pointer is dereferenced unchecked.
    juce::RangedAudioParameter& parameter(const juce::String& id) { return *valueTreeState.getParameter(id); }

    // Sets a real value through the host side, as automation would.
    void setReal(const juce::String& id, float real)
    {
        auto& p = parameter(id);
        // The host side works in 0 to 1, so the real value goes through the parameter's own range
        // first.
        p.setValueNotifyingHost(p.convertTo0to1(real));
    }

    // Throws boost::bad_any_cast if the holder contains anything but an ExtraParameterSet.
    float clarity() const { return boost::any_cast<const velk::ExtraParameterSet&>(clarityHolder).getClarity(); }

    int edition;
    const ParameterIds& ids;
    BareProcessor processor;
    // Declared before the synchroniser and the dispatcher, which are built on it, so that it is
    // also destroyed after them.
    std::unique_ptr<velk::ParameterSet> parameters;
    boost::any clarityHolder;
    juce::AudioProcessorValueTreeState valueTreeState;
    CoordinateSynchronizer synchronizer;
    ParameterDispatch dispatcher;
    StateIdentifiers stateIds;
    std::vector<ParameterKey> keys;
    std::map<std::string, int> changes;
    int totalChanges = 0;
};

} // namespace halvox::test
