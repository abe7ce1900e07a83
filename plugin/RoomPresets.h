#pragma once

#include "plugin/HostParameters.h"
#include "plugin/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

namespace halvox {

// One program: a room type with its filter frequencies and, for Korvo, the walls of the
// real-time auralization room. Applied through the host parameters, so the DSP side and
// the host both follow by the ordinary path.
class RoomPreset {
public:
    struct Filters {
        float reflectionLowPass, reflectionHighPass, reverbLowPass, reverbHighPass; // Hz
    };
    struct Walls {
        float top, bottom, front, back, left, right; // metres
    };

    RoomPreset(juce::String name, int edition, const ParameterIds* ids, int roomType, Filters filters, Walls walls,
               juce::AudioProcessorValueTreeState* valueTreeState);

    // Sets the preset's values; every set reaches listener's parameterChanged.
    void apply(juce::AudioProcessorValueTreeState::Listener& listener) const;
    juce::String getName() const { return name; }

    int getEdition() const { return edition; }
    int getRoomType() const { return roomType; }
    const Filters& getFilters() const { return filters; }
    const Walls& getWalls() const { return walls; }

private:
    void set(const juce::String& id, float value, juce::AudioProcessorValueTreeState::Listener& listener) const;

    juce::String name;
    int edition;
    const ParameterIds* ids;
    int roomType; // a VirtualAcoustics::Type
    Filters filters;
    Walls walls;
    juce::AudioProcessorValueTreeState* valueTreeState;
};

// Appends the edition's presets (Korvo for 0, Tesso for any other edition) in order.
void buildRoomPresets(std::vector<RoomPreset>& presets, int edition, juce::AudioProcessorValueTreeState& valueTreeState);

// Program changes are ignored for guardMs after a state load (32-bit millisecond counter,
// wrap-around included).
bool isProgramChangeAllowed(std::uint32_t nowMs, std::uint32_t lastStateLoadMs, int guardMs);

// Returns every parameter of keys to its default and applies preset index. Returns false,
// changing nothing, for an index outside the list.
bool selectProgram(const std::vector<RoomPreset>& presets, int index, const std::vector<ParameterKey>& keys,
                   juce::AudioProcessorValueTreeState::Listener& listener);

} // namespace halvox
