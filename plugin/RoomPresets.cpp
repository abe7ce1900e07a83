/*
 * Turns two fixed tables into lists of programs and plays one of them into the host parameters.
 * buildRoomPresets copies one edition's rows into RoomPreset objects, and selectProgram later
 * picks one by position, so row order is the program numbering. Selecting first puts the given
 * parameters at their defaults and then lets the preset overwrite its own, so nothing of the
 * previous program remains in them. Values travel in normalised form through
 * setParameterReachingDispatch, with the listener handed along. isProgramChangeAllowed stands
 * apart: selectProgram does not consult it, so a caller that wants the guard has to ask first.
 */
#include "plugin/RoomPresets.h"

#include "plugin/ParameterDispatch.h"

#include "rooms/VirtualAcoustics.h"

namespace halvox {

namespace {

// The order of the members matters, because the rows below are filled by position.
struct Entry {
    const char* name;
    int roomType;
    float reflectionLowPass, reverbLowPass;
    // Filled as top, bottom, front, back, left, right: Korvo's Default row has 8.5 m in front and
    // 8 m behind.
    RoomPreset::Walls walls;
};

// High passes are 20 Hz in every preset.
const Entry korvoPresets[] = {
    {"Default", 5, 20000, 20000, {5.5f, 1.8f, 8.5f, 8, 11, 10.5f}},
    {"Concert Hall 1", 2, 5500, 6000, {20.8f, 1.8f, 14, 25.1f, 12.9f, 10.5f}},
    {"Concert Hall 2", 3, 12000, 20000, {21.5f, 1.8f, 16.6f, 28.3f, 14.1f, 13.3f}},
    {"Large Recording Hall", 4, 12000, 20000, {22.2f, 1.8f, 12.1f, 19.3f, 15.7f, 15.9f}},
    {"Medium Recording Hall", 5, 7000, 20000, {12, 1.8f, 5.4f, 9.3f, 7.7f, 7.9f}},
    {"Kings Hall", 6, 7000, 20000, {20.3f, 1.8f, 10.4f, 7.3f, 13.7f, 13.9f}},
    {"Cathedral", 7, 6000, 20000, {30, 1.8f, 24.2f, 30, 27.5f, 29}},
    {"Church", 8, 5500, 20000, {25.5f, 1.8f, 17.9f, 22.1f, 13.9f, 11.5f}},
    {"Chapel", 9, 5500, 20000, {23, 1.8f, 12.4f, 16.3f, 14.7f, 14.1f}},
    {"Large Room ", 10, 4200, 20000, {10, 1.8f, 4.4f, 5.5f, 7.9f, 6.9f}},
    {"Medium Room", 11, 3500, 20000, {4, 1.8f, 2.1f, 2.8f, 3.8f, 4.1f}},
    {"Small Room", 12, 6000, 20000, {3.6f, 1.8f, 1.5f, 2.2f, 2.7f, 2.6f}},
    {"Office 1", 13, 4500, 20000, {4.5f, 1.8f, 1.9f, 2.8f, 3.2f, 3.9f}},
    {"Office 2", 14, 4500, 20000, {5.3f, 1.8f, 2.4f, 3.3f, 6.7f, 6.9f}},
    {"Small Studio", 15, 4500, 20000, {4.7f, 1.8f, 2, 2.1f, 2.7f, 3.4f}},
    {"Medium Conference Hall", 16, 3500, 20000, {7, 1.8f, 3.4f, 3.3f, 6.7f, 6.9f}},
    {"Cellar", 17, 3500, 20000, {3.2f, 1.8f, 2.8f, 2.1f, 2.5f, 3}},
    {"Empty Room", 18, 3500, 20000, {5.8f, 1.8f, 3.2f, 4.3f, 5, 3.7f}},
    {"Small Livingroom", 19, 3500, 20000, {2.9f, 1.8f, 3.1f, 2.6f, 2.3f, 2.7f}},
    {"Staircase", 20, 3500, 20000, {8, 1.8f, 3.5f, 3.3f, 4.7f, 4.9f}},
    {"Corridor", 21, 3500, 20000, {8.8f, 1.8f, 2, 4.5f, 2.7f, 2.6f}},
    {"Bathroom", 22, 3500, 20000, {2.8f, 1.8f, 2, 1.6f, 2.1f, 2.3f}},
    {"Restroom", 23, 3500, 20000, {4.2f, 1.8f, 1.5f, 2.3f, 2.7f, 3.2f}},
    {"Car 1", 24, 3500, 20000, {1.6f, 1.3f, 0.7f, 1.9f, 0.6f, 1.7f}},
    {"Car 2", 25, 3500, 20000, {1.3f, 1.2f, 0.7f, 1.6f, 0.5f, 1}},
    {"Booth", 26, 3500, 20000, {2.5f, 1.8f, 2.1f, 1.3f, 3.7f, 3.3f}},
    {"Cinema", 27, 3500, 20000, {14, 1.3f, 7, 9, 8, 9}},
    {"Warehouse", 28, 3500, 20000, {20, 1.8f, 10, 15, 12, 8}},
    {"Outdoor Street", 29, 3500, 20000, {0, 1.8f, 0, 0, 24.9f, 22.5f}},
    {"Outdoor Alley", 30, 3500, 20000, {0, 1.8f, 0, 3.1f, 14.2f, 16.5f}},
    {"Studio Room", 31, 3500, 20000, {8, 1.8f, 3.4f, 3.3f, 6.7f, 6.9f}},
    {"Live Stage", 32, 3500, 20000, {16.5f, 1.8f, 5.4f, 14.3f, 11.7f, 11.9f}},
    {"Live Arena", 33, 3500, 20000, {25, 1.8f, 17, 15.7f, 20.2f, 21.5f}},
    {"Heavy Ambience", 34, 3500, 20000, {8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f}},
    {"Plate Ambience", 35, 3500, 20000, {8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f}},
    {"Medium Ambience", 36, 3500, 20000, {8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f}},
    {"Small Ambience", 37, 3500, 20000, {8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f}},
    {"Vocal Hall 1", 38, 3500, 20000, {25, 1.8f, 15, 12.7f, 20.2f, 21.5f}},
    {"Vocal Hall 2", 39, 3500, 20000, {25, 1.8f, 15, 12.7f, 20.2f, 21.5f}},
    {"Vocal Plate", 40, 3500, 20000, {25, 1.8f, 15, 12.7f, 20.2f, 21.5f}},
    {"Drum Room 1", 41, 3500, 20000, {8, 1.8f, 3.1f, 3.3f, 6.7f, 6.9f}},
    {"Drum Room 2", 42, 3500, 20000, {6, 1.8f, 3.1f, 3.3f, 2.7f, 2.9f}},
    {"Percussion Plate", 43, 3500, 20000, {8, 1.8f, 3.4f, 4.3f, 6.7f, 6.9f}},
    {"Percussion Ambience", 44, 3500, 20000, {8, 1.8f, 4.3f, 4.3f, 6.7f, 6.9f}},
    {"Acoustic Hall", 45, 3500, 20000, {25, 1.8f, 15, 12.7f, 20.2f, 21.5f}},
    {"String Hall", 46, 3500, 20000, {25, 1.8f, 15, 12.7f, 20.2f, 21.5f}},
    {"String Plate", 47, 3500, 20000, {25, 1.8f, 15, 12.7f, 20.2f, 21.5f}},
};

// Tesso keeps the walls of its presets but never applies them.
constexpr RoomPreset::Walls tessoWalls{0, 0, 0, 0, 0, 0};
// Positions are this edition's own program numbers: in a list that starts empty, Church is index 3
// here but 7 for Korvo. Default differs too, with room type 4 instead of 5.
const Entry tessoPresets[] = {
    {"Default", 4, 20000, 20000, tessoWalls},
    {"Concert Hall", 2, 5500, 6000, tessoWalls},
    {"Recording Hall", 4, 7000, 20000, tessoWalls},
    {"Church", 8, 5500, 20000, tessoWalls},
    {"Large Room ", 10, 4200, 20000, tessoWalls},
    {"Small Room", 12, 6000, 20000, tessoWalls},
    {"Studio Room", 31, 3500, 20000, tessoWalls},
    {"Live Stage", 32, 3500, 20000, tessoWalls},
    {"Heavy Ambience", 34, 3500, 20000, tessoWalls},
    {"Plate Ambience", 35, 3500, 20000, tessoWalls},
    {"Small Ambience", 37, 3500, 20000, tessoWalls},
    {"Vocal Hall 1", 38, 3500, 20000, tessoWalls},
    {"Vocal Hall 2", 39, 3500, 20000, tessoWalls},
    {"Vocal Plate", 40, 3500, 20000, tessoWalls},
    {"Drum Room 1", 41, 3500, 20000, tessoWalls},
    {"Drum Room 2", 42, 3500, 20000, tessoWalls},
    {"Percussion Plate", 43, 3500, 20000, tessoWalls},
    {"String Hall", 46, 3500, 20000, tessoWalls},
    {"String Plate", 47, 3500, 20000, tessoWalls},
};

} // namespace

// Keeps ids and state as plain pointers without owning them, so both must outlive the preset and
// its copies.
RoomPreset::RoomPreset(juce::String n, int e, const ParameterIds* i, int type, Filters f, Walls w,
                       juce::AudioProcessorValueTreeState* state)
    : name(std::move(n)), edition(e), ids(i), roomType(type), filters(f), walls(w), valueTreeState(state)
{
}

void RoomPreset::set(const juce::String& id, float value, juce::AudioProcessorValueTreeState::Listener& listener) const
{
    // An id that the state does not know gives a null pointer and is skipped without a report. The
    // conversion is needed because the tables hold hertz and metres, while a host parameter is set
    // in the range 0 to 1.
    if (auto* parameter = valueTreeState->getParameter(id))
        setParameterReachingDispatch(*parameter, parameter->convertTo0to1(value), listener);
}

void RoomPreset::apply(juce::AudioProcessorValueTreeState::Listener& listener) const
{
    // Edition 0 alone has parameters for walls and high passes set; any other edition gets the two
    // low passes and the room type.
    const bool korvo = edition == 0;
    if (korvo) {
        set(ids->getTopWallId(), walls.top, listener);
        set(ids->getBottomWallId(), walls.bottom, listener);
        set(ids->getBackWallId(), walls.back, listener);
        set(ids->getFrontWallId(), walls.front, listener);
        set(ids->getLeftWallId(), walls.left, listener);
        set(ids->getRightWallId(), walls.right, listener);
    }
    set(ids->getReflectionLowPassId(), filters.reflectionLowPass, listener);
    if (korvo)
        set(ids->getReflectionHighPassId(), filters.reflectionHighPass, listener);
    set(ids->getReverbLowPassId(), filters.reverbLowPass, listener);
    if (korvo)
        set(ids->getReverbHighPassId(), filters.reverbHighPass, listener);

    const auto type = static_cast<velk::VirtualAcoustics::Type>(roomType);
    // The parameter takes the dictionary value less one, so a value of 1 is sent as 0. The lookup
    // has to use the dictionary of the preset's own edition, and a new table row needs a type
    // found there.
    const int position = (korvo ? velk::roomTypeDictionary.valueOf(type) : velk::roomTypeDictionaryTesso.valueOf(type)) - 1;
    set(ids->getVirtualAcousticsId(), float(position), listener);
}

void buildRoomPresets(std::vector<RoomPreset>& presets, int edition, juce::AudioProcessorValueTreeState& state)
{
    const ParameterIds* ids = getParameterIdsForEdition(edition);
    // Generic because the two tables are arrays of different lengths and so of different types;
    // taking them by reference keeps the length that the range loop needs.
    const auto append = [&](const auto& table) {
        for (const Entry& e : table)
            presets.emplace_back(e.name, edition, ids, e.roomType,
                                 RoomPreset::Filters{e.reflectionLowPass, 20.0f, e.reverbLowPass, 20.0f}, e.walls,
                                 &state);
    };
    if (edition == 0)
        append(korvoPresets);
    else
        append(tessoPresets);
}

bool isProgramChangeAllowed(std::uint32_t nowMs, std::uint32_t lastStateLoadMs, int guardMs)
{
    // The unsigned difference survives a counter wrap: with a load at 4294967280 and now at 5, it
    // is 21 ms. Comparing in 64 bits keeps differences above 2^31 positive and lets a negative
    // guard allow everything. A difference equal to guardMs is already allowed.
    return std::int64_t(std::uint32_t(nowMs - lastStateLoadMs)) >= std::int64_t(guardMs);
}

bool selectProgram(const std::vector<RoomPreset>& presets, int index, const std::vector<ParameterKey>& keys,
                   juce::AudioProcessorValueTreeState::Listener& listener)
{
    // Checked before any parameter is touched; the cast keeps the comparison signed, and an empty
    // list refuses every index.
    if (index < 0 || index >= int(presets.size()))
        return false;
    // getDefaultValue is already normalised, so it needs no conversion. This loop must come before
    // apply, or it would wipe out the preset's values. Each key must hold a valid parameter
    // pointer.
    for (const auto& key : keys)
        setParameterReachingDispatch(*key.parameter, key.parameter->getDefaultValue(), listener);
    presets[std::size_t(index)].apply(listener);
    return true;
}

} // namespace halvox
