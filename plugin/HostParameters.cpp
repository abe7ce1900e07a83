/*
 * Builds the host parameters of one edition from a single table, together with the functions that
 * turn their values into text and back. addParameters walks the table once: each row that the
 * edition has yields a range, a default and a set of attributes, becomes a JUCE parameter, and is
 * recorded with its state key. The room row is the exception, taking its range from the number of
 * rooms and its default from the room dictionary. Creation, listener registration and assignment
 * of the state tree must follow in that order.
 */
#include "plugin/HostParameters.h"

#include <algorithm>
#include <cmath>

namespace halvox {

namespace {

using Parameter = juce::AudioProcessorValueTreeState::Parameter;
using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;
using IdGetter = juce::String (ParameterIds::*)() const;

// How a value is shown to the host. Room does more than choose a text: addParameters recognises
// the room row by it, and then swaps in the room range, the room default and a different discrete
// flag.
enum class Text { None, Mode, Switch, Degrees, MetresOne, MetresTwo, Decibels, Hertz, Percent, PlainOne, PlainTwo, PlainThree, Room };
// How typed text becomes a value. None leaves the reading to JUCE, which takes the leading number,
// so "-12.5 dB" gives -12.5.
enum class Parse { None, Mode, Switch };

// One host parameter as constant data; a new parameter needs a new row and a matching getter in
// ParameterIds.
struct Row {
    // A member pointer, called on the context's ids object, so the identifier comes from there
    // while the row itself stays constant.
    IdGetter id;
    // False leaves the row out for edition 1; the other editions get every row.
    bool inTesso;
    // Goes into the ParameterKey list and is separate from the identifier and the display name.
    // Changing it changes the name under which saved states hold the value.
    const char* key;
    const char* name;
    const char* label;
    // In real units, not 0 to 1. An interval of 0 makes the value continuous, and 1 restricts it
    // to whole steps.
    float start, end, interval, defaultValue; // the room row takes its range and default elsewhere
    Text text;
    Parse parse;
    bool discrete;
};

// Creation order; it is also the order of the saved state and of the identifiers.
const Row rows[] = {
    {&ParameterIds::getCoordinateSystemId, true, "CoordinateSystem", "Coordinate System", "", 0, 1, 1, 0, Text::Mode, Parse::Mode, true},
    {&ParameterIds::getAzimuthId, true, "Azimuth", "Azimuth", "", -180, 180, 0, 0, Text::Degrees, Parse::None, false},
    {&ParameterIds::getElevationId, true, "Elevation", "Elevation", "", -90, 90, 0, 0, Text::Degrees, Parse::None, false},
    {&ParameterIds::getDistanceId, true, "Distance", "Distance", "", 0.1f, 30, 0, 3, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getXId, true, "X", "X", "", -30, 30, 0, 0, Text::MetresTwo, Parse::None, false},
    {&ParameterIds::getYId, true, "Y", "Y", "", -30, 30, 0, 0, Text::MetresTwo, Parse::None, false},
    {&ParameterIds::getZId, true, "Z", "Z", "", -30, 30, 0, 3, Text::MetresTwo, Parse::None, false},
    {&ParameterIds::getDirectGainId, true, "DirectGain", "Direct Gain", "", -96, 24, 0, 0, Text::Decibels, Parse::None, false},
    {&ParameterIds::getAzimuthScaleId, false, "AzimuthScale", "Azimuth Scale", "", 0.1f, 4, 0, 1, Text::PlainOne, Parse::None, false},
    {&ParameterIds::getDistanceScaleId, false, "DistanceScale", "Distance Scale", "", 0.01f, 10, 0, 1, Text::PlainTwo, Parse::None, false},
    {&ParameterIds::getOcclusionId, false, "Occlusion", "Occlusion", "", 0, 1, 0, 0, Text::PlainTwo, Parse::None, false},
    {&ParameterIds::getVirtualAcousticsId, true, "VirtualAcoustics", "Virtual Acoustics", "", 0, 99, 1, 0, Text::Room, Parse::None, true},
    {&ParameterIds::getRoomSizeId, true, "RoomSize", "Room Size", "", 50, 100, 0, 100, Text::Percent, Parse::None, false},
    {&ParameterIds::getReverbOnId, true, "ReverbON", "Reverb", "", 0, 1, 1, 1, Text::Switch, Parse::Switch, true},
    {&ParameterIds::getReverbGainId, true, "ReverbGain", "Reverb Gain", "", -96, 24, 0, 0, Text::Decibels, Parse::None, false},
    {&ParameterIds::getReverbLowPassId, true, "ReverbLowPass", "Reverb Low Pass", "", 20, 20000, 0, 20000, Text::Hertz, Parse::None, false},
    {&ParameterIds::getReverbHighPassId, false, "ReverbHighPass", "Reverb High Pass", "", 20, 20000, 0, 20, Text::Hertz, Parse::None, false},
    {&ParameterIds::getReflectionOnId, true, "ReflectionON", "Reflection", "", 0, 1, 1, 1, Text::Switch, Parse::Switch, true},
    {&ParameterIds::getReflectionGainId, true, "ReflectionGain", "Reflection Gain", "", -96, 24, 0, 0, Text::Decibels, Parse::None, false},
    {&ParameterIds::getReflectionLowPassId, true, "ReflectionLowPass", "Reflection Low Pass", "", 20, 20000, 0, 20000, Text::Hertz, Parse::None, false},
    {&ParameterIds::getReflectionHighPassId, false, "ReflectionHighPass", "Reflection High Pass", "", 20, 20000, 0, 20, Text::Hertz, Parse::None, false},
    {&ParameterIds::getRealTimeAuralizationId, false, "RealTimeAuralization", "Real-time Auralization", "", 0, 1, 1, 0, Text::None, Parse::None, true},
    {&ParameterIds::getTopWallId, false, "TopWall", "Top Wall", "", 0, 30, 0, 5.5f, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getBottomWallId, false, "BottomWall", "Bottom Wall", "", 0, 30, 0, 1.8f, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getFrontWallId, false, "FrontWall", "Front Wall", "", 0, 30, 0, 8.5f, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getBackWallId, false, "BackWall", "Back Wall", "", 0, 30, 0, 8, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getLeftWallId, false, "LeftWall", "Left Wall", "", 0, 30, 0, 11, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getRightWallId, false, "RightWall", "Right Wall", "", 0, 30, 0, 10.5f, Text::MetresOne, Parse::None, false},
    {&ParameterIds::getBypassId, true, "Bypass", "Bypass", "", 0, 1, 1, 0, Text::Switch, Parse::Switch, true},
    {&ParameterIds::getBassBoostId, true, "BassBoost", "Bass Boost", "", 0, 1, 1, 0, Text::Switch, Parse::Switch, true},
    {&ParameterIds::getPerformanceModeId, true, "PerformanceMode", "Performance Mode", "", 0, 1, 1, 0, Text::Switch, Parse::Switch, true},
    {&ParameterIds::getStereoWidthId, true, "StereoWidth", "Stereo Width", "", 0, 180, 0, 60, Text::Degrees, Parse::None, false},
    {&ParameterIds::getMasterGainId, true, "MasterGain", "Master Gain", "dB", -96, 24, 0, 0, Text::Decibels, Parse::None, false},
    {&ParameterIds::getLfeGainId, false, "LfeGain", "LFE Gain", "dB", -96, 24, 0, -96, Text::Decibels, Parse::None, false},
    {&ParameterIds::getClarityId, true, "Clarity", "Clarity", "", 0, 100, 0, 0, Text::PlainThree, Parse::None, false},
};

// Rounds to the given number of decimals, which must be at least 1: JUCE takes 0 as "as many as
// needed", not as "none". Whole numbers therefore go through whole().
juce::String fixed(float v, int decimals) { return juce::String(v, decimals); }

// Truncation toward zero. The ranges keep values far inside what an int holds; NaN shows 0.
juce::String whole(float v) { return juce::String(static_cast<int>(std::clamp(std::isnan(v) ? 0.0f : v, -1.0e9f, 1.0e9f))); }

// Gives a room name for whatever value comes in. With 48 rooms, 99 is first limited to 48 and then
// to index 47, the last name; a negative value ends at index 0.
juce::String roomText(float v, int edition)
{
    const auto& names = hostRoomNames(edition);
    int position = 0;
    // NaN and infinity keep position 0. Limiting the float before the cast matters, because
    // converting a float that an int can't hold is undefined behaviour.
    if (std::isfinite(v))
        position = static_cast<int>(std::clamp(v, -1.0f, float(names.size())));
    return names[std::clamp(position, 0, names.size() - 1)];
}

// The returned functions receive the real value, already converted from 0 to 1, and ignore the
// second argument, JUCE's maximum text length. A null result makes JUCE format the number itself.
std::function<juce::String(float, int)> textFunction(Text text, int edition)
{
    switch (text) {
    case Text::None: return nullptr;
    // The two-state texts switch above 0.5, so exactly 0.5 still reads as the lower state, and so
    // does NaN, since the comparison is false.
    case Text::Mode: return [](float v, int) { return juce::String(v > 0.5f ? "Polar" : "Cartesian"); };
    case Text::Switch: return [](float v, int) { return juce::String(v > 0.5f ? "ON" : "OFF"); };
    case Text::Degrees: return [](float v, int) { return fixed(v, 1) + " deg"; };
    case Text::MetresOne: return [](float v, int) { return fixed(v, 1) + " m"; };
    case Text::MetresTwo: return [](float v, int) { return fixed(v, 2) + " m"; };
    case Text::Decibels: return [](float v, int) { return fixed(v, 1) + " dB"; };
    // Truncated, unlike the texts made by fixed(): 19999.9 shows as "19999 Hz".
    case Text::Hertz: return [](float v, int) { return whole(v) + " Hz"; };
    case Text::Percent: return [](float v, int) { return whole(v) + " %"; };
    case Text::PlainOne: return [](float v, int) { return fixed(v, 1); };
    case Text::PlainTwo: return [](float v, int) { return fixed(v, 2); };
    case Text::PlainThree: return [](float v, int) { return fixed(v, 3); };
    case Text::Room: return [edition](float v, int) { return roomText(v, edition); };
    }
    return nullptr;
}

// The results are real values, which JUCE then maps to 0 to 1. The match is exact and
// case-sensitive, and other text gives 0.
std::function<float(const juce::String&)> parseFunction(Parse parse)
{
    switch (parse) {
    case Parse::None: return nullptr;
    case Parse::Mode: return [](const juce::String& t) { return t == "Polar" ? 1.0f : 0.0f; };
    case Parse::Switch: return [](const juce::String& t) { return t == "ON" ? 1.0f : 0.0f; };
    }
    return nullptr;
}

// Room position i <-> (i + 0.4) / 100; hosts see 100 steps, of which the first N are rooms.
juce::NormalisableRange<float> roomRange(int positions)
{
    // The highest valid position, counted from 0: 47 for 48 rooms.
    const float last = float(positions - 1);
    // Both lambdas ignore the start and end they are handed. With 48 rooms, 0.054 gives 5.4 and so
    // room 5, while 0.8 is capped at room 47. Going back, 5 becomes 0.054 rather than 0.05; the
    // extra 0.4 keeps a small rounding error in the host from dropping the floor to room 4.
    juce::NormalisableRange<float> range(
        0.0f, 99.0f, [last](float, float, float n) { return std::floor(std::min(100.0f * n, last)); },
        [](float, float, float i) { return (i + 0.4f) / 100.0f; });
    // This constructor leaves the interval at 0, which would make the parameter continuous. With 1
    // over 0 to 99, JUCE reports the 100 steps.
    range.interval = 1.0f;
    return range;
}

} // namespace

// Must equal the length of the matching list in hostRoomNames, or positions and names drift apart.
int roomPositionCount(int edition) { return edition == 1 ? 20 : 48; }

// The index is the 0-based room position, so the order of the names carries meaning. The lists are
// built on first use and last for the whole program, so the returned reference stays valid.
const juce::StringArray& hostRoomNames(int edition)
{
    static const juce::StringArray korvo{
        "DirectSignal", "ReflectionsOnly", "ConcertHall1", "CocnertHall2", "LargeRecordingHall",
        "MediumRecordingHall", "KingsHall", "Cathedral", "Church", "Chapel", "largeRoom", "MediumRoom",
        "SmallRoom", "Office1", "Office2", "SmallStudio", "MediumConferenceHall", "Cellar", "EmptyRoom",
        "SmallLivingRoom", "Staircase", "Corridor", "Bathroom", "Restroom", "Car1", "Car2", "Booth", "Cinema",
        "Warehouse", "OutdoorStreet", "OutdoorAlley", "StudioRoom", "LiveStage", "LiveArena", "HeavyAmbience",
        "PlateAmbience", "MediumAmbience", "SmallAmbience", "VocalHall1", "VocalHall2", "VocalPlate", "DrumRoom1",
        "DrumRoom2", "PercussionPlate", "PercussionAmbience", "AcousticHall", "StringHall", "StringPlate"};
    static const juce::StringArray tesso{
        "DirectSignal", "ReflectionsOnly", "ConcertHall", "RecordingHall", "Church", "largeRoom", "SmallRoom",
        "StudioRoom", "LiveStage", "HeavyAmbience", "PlateAmbience", "SmallAmbience", "VocalHall1", "VocalHall2",
        "VocalPlate", "DrumRoom1", "DrumRoom2", "PercussionPlate", "StringHall", "StringPlate"};
    return edition == 1 ? tesso : korvo;
}

// Appends to keys without clearing it, so the caller passes an empty list if the indices are to
// match creation order.
void addParameters(const HostParameterContext& context, std::vector<ParameterKey>& keys)
{
    const bool tesso = context.edition == 1;
    const bool audioUnit = context.wrapperType == juce::AudioProcessor::wrapperType_AudioUnit
                           || context.wrapperType == juce::AudioProcessor::wrapperType_AudioUnitv3;
    std::vector<juce::String> created;

    for (const Row& row : rows) {
        if (tesso && !row.inTesso)
            continue;
        const juce::String id = (context.ids.*row.id)();

        const bool room = row.text == Text::Room;
        // A skew of 1 makes the other ranges linear: the middle of 20 to 20000 Hz is 10010 Hz.
        juce::NormalisableRange<float> range =
            room ? roomRange(roomPositionCount(context.edition))
                 : juce::NormalisableRange<float>(row.start, row.end, row.interval, 1.0f, false);
        float defaultValue = row.defaultValue;
        if (room) {
            const auto type = tesso ? velk::VirtualAcoustics::LargeRecordingHall : velk::VirtualAcoustics::MediumRecordingHall;
            // The dictionary counts rooms from 1 and the parameter from 0: an entry of 6 gives 5,
            // the sixth name in the list.
            defaultValue = float(context.rooms.valueOf(type) - 1);
        }

        // The room parameter is declared discrete except in Audio Units. Two-state switches are
        // not declared boolean; their interval of 1 still gives them two steps.
        const auto attributes = Attributes()
                                    .withLabel(row.label)
                                    .withStringFromValueFunction(textFunction(row.text, context.edition))
                                    .withValueFromStringFunction(parseFunction(row.parse))
                                    .withMeta(false)
                                    .withAutomatable(true)
                                    .withDiscrete(room ? !audioUnit : row.discrete)
                                    .withCategory(juce::AudioProcessorParameter::genericParameter)
                                    .withBoolean(false);

        // Identifiers must be distinct, since JUCE returns null for one it already has. The
        // returned pointer doesn't own the parameter.
        auto* parameter = context.valueTreeState.createAndAddParameter(
            std::make_unique<Parameter>(juce::ParameterID{id, 0}, row.name, std::move(range), defaultValue, attributes));
        keys.push_back({parameter, row.key});
        created.push_back(id);
    }

    // The listener is attached by identifier, which works only once the parameter exists.
    for (const auto& id : created)
        context.valueTreeState.addParameterListener(id, &context.listener);

    // Comes last because JUCE requires all parameters to be created before the state receives a
    // valid tree.
    context.valueTreeState.state = juce::ValueTree(context.stateType);
}

} // namespace halvox
