#pragma once

#include "plugin/ParameterIds.h"

#include "rooms/VirtualAcoustics.h"
#include "templates/Dictionary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace halvox {

// One host parameter and the key its value is saved under.
struct ParameterKey {
    juce::RangedAudioParameter* parameter = nullptr; // owned by the value-tree state
    juce::String key;
};

using RoomDictionary = tamb::IDictionary<velk::VirtualAcoustics::Type, int>;

// Everything the host parameters are created from.
struct HostParameterContext {
    juce::AudioProcessorValueTreeState& valueTreeState;
    const ParameterIds& ids;
    int edition = 0;                 // 1 Tesso, anything else Korvo
    const RoomDictionary& rooms;     // room type <-> 1-based room position
    juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined;
    juce::AudioProcessorValueTreeState::Listener& listener;
    juce::Identifier stateType;      // the tag of the saved state
};

// Creates the edition's host parameters in order (35 for Korvo, 22 for Tesso), appends
// each with its state key to keys, registers the listener on every one and gives the
// value-tree state an empty tree of the state type.
void addParameters(const HostParameterContext& context, std::vector<ParameterKey>& keys);

// The room texts hosts show, one per room position of the edition.
const juce::StringArray& hostRoomNames(int edition);

// The number of room positions of the edition (48 Korvo, 20 Tesso).
int roomPositionCount(int edition);

} // namespace halvox
