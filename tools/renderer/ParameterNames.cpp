/*
 * Turns text settings into typed values on a parameter set and translates format and room names to
 * their enumerators and back. applyParameters finds each name in one table through infoOf,
 * converts its text with valueOf and passes the number to set, which picks the setter by the
 * table's spelling. Cartesian coordinates are held back until the whole list is read, then written
 * as azimuth, elevation and distance. Format lookups share one list built on first use. Mistakes
 * leave as UsageError, and settings made before the failing one stay in place.
 */
#include "ParameterNames.h"

#include "buffers/SphericalPosition.h"
#include "formats/OutputFormat.h"
#include "formats/SpeakerLayouts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <sstream>

namespace halvox::render {

using namespace velk;

namespace {

std::string lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Strips spaces and tabs at both ends only, so a name such as "5.1 ITU" keeps its inner space.
// Empty or blank text gives an empty string.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // A non-blank character exists here, so the last position is at least first. For " ab " the
    // two are 1 and 2, which gives a length of 2.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Reads a number only if the whole text is one, and returns nullopt for anything else, so each
// caller can word its own error.
std::optional<float> numberOf(const std::string& text)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    // std::stof stops at the first character it cannot use and reports how many it took: "3dB"
    // gives 3 with used at 1 of 3, which the size test rejects. It also reads "nan" and "inf",
    // which isfinite turns away.
    std::size_t used = 0;
    try {
        const float v = std::stof(t, &used);
        if (used != t.size() || !std::isfinite(v))
            return std::nullopt;
        // Text with no number in it and values too large for a float, such as "1e99", do not get
        // here: std::stof throws for them and the handler returns nullopt.
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Stream formatting drops trailing zeros, so a bound shows as 0.1 where std::to_string would give
// 0.100000.
std::string printed(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Columns are name, kind, minimum, maximum, default and unit. The bounds are enforced for Number
// rows only, since valueOf checks switches and rooms by other means. set and applyParameters
// compare these names letter for letter, so a row added or renamed here needs the same spelling
// there; a name that set does not know is passed over without an error.
const std::vector<ParameterInfo> infos = {
    {"Azimuth", ParameterInfo::Number, -180, 180, 0, "degrees, negative to the left"},
    {"Elevation", ParameterInfo::Number, -90, 90, 0, "degrees"},
    {"Distance", ParameterInfo::Number, 0.1f, 30, 3, "m"},
    {"X", ParameterInfo::Number, -30, 30, 0, "m, to the right"},
    {"Y", ParameterInfo::Number, -30, 30, 0, "m, up"},
    {"Z", ParameterInfo::Number, -30, 30, 3, "m, to the front"},
    {"DirectGain", ParameterInfo::Number, -96, 24, 0, "dB"},
    {"AzimuthScale", ParameterInfo::Number, 0.1f, 4, 1, ""},
    {"DistanceScale", ParameterInfo::Number, 0.01f, 10, 1, ""},
    {"Occlusion", ParameterInfo::Number, 0, 1, 0, ""},
    {"VirtualAcoustics", ParameterInfo::Room, 0, 47, 5, "room name or number"},
    {"RoomSize", ParameterInfo::Number, 50, 100, 100, "%"},
    {"ReverbON", ParameterInfo::Switch, 0, 1, 1, "on/off"},
    {"ReverbGain", ParameterInfo::Number, -96, 24, 0, "dB"},
    {"ReverbLowPass", ParameterInfo::Number, 20, 20000, 20000, "Hz"},
    {"ReverbHighPass", ParameterInfo::Number, 20, 20000, 20, "Hz"},
    {"ReflectionON", ParameterInfo::Switch, 0, 1, 1, "on/off"},
    {"ReflectionGain", ParameterInfo::Number, -96, 24, 0, "dB"},
    {"ReflectionLowPass", ParameterInfo::Number, 20, 20000, 20000, "Hz"},
    {"ReflectionHighPass", ParameterInfo::Number, 20, 20000, 20, "Hz"},
    {"RealTimeAuralization", ParameterInfo::Switch, 0, 1, 0, "on/off"},
    {"TopWall", ParameterInfo::Number, 0, 30, 5.5f, "m"},
    {"BottomWall", ParameterInfo::Number, 0, 30, 1.8f, "m"},
    {"FrontWall", ParameterInfo::Number, 0, 30, 8.5f, "m"},
    {"BackWall", ParameterInfo::Number, 0, 30, 8, "m"},
    {"LeftWall", ParameterInfo::Number, 0, 30, 11, "m"},
    {"RightWall", ParameterInfo::Number, 0, 30, 10.5f, "m"},
    {"Bypass", ParameterInfo::Switch, 0, 1, 0, "on/off"},
    {"BassBoost", ParameterInfo::Switch, 0, 1, 0, "on/off"},
    {"PerformanceMode", ParameterInfo::Switch, 0, 1, 0, "on/off"},
    {"StereoWidth", ParameterInfo::Number, 0, 180, 60, "degrees"},
    {"MasterGain", ParameterInfo::Number, -96, 24, 0, "dB"},
    {"LfeGain", ParameterInfo::Number, -96, 24, -96, "dB"},
    {"Clarity", ParameterInfo::Number, 0, 100, 0, ""},
    {"DirectPathOcclusion", ParameterInfo::Number, 0, 1, 0, ""},
};

// Searches without regard to case or outer blanks and returns a reference into the constant table.
// Callers go on with info.name, the table's spelling, and not with what the user typed.
const ParameterInfo& infoOf(const std::string& name)
{
    const std::string wanted = lower(trimmed(name));
    for (const auto& info : infos)
        if (lower(info.name) == wanted)
            return info;
    throw UsageError("unknown parameter '" + name + "' (halvox-render --list shows every name)");
}

// Every kind comes back as one float: a switch as 1 or 0, a room as its enumerator's number, a
// number as itself once it lies within its bounds.
float valueOf(const ParameterInfo& info, const std::string& text)
{
    if (info.kind == ParameterInfo::Switch) {
        const std::string t = lower(trimmed(text));
        if (t == "on" || t == "true" || t == "yes" || t == "1")
            return 1.0f;
        if (t == "off" || t == "false" || t == "no" || t == "0")
            return 0.0f;
        throw UsageError(std::string(info.name) + " is a switch: give on or off, not '" + text + "'");
    }
    if (info.kind == ParameterInfo::Room)
        return static_cast<float>(roomByName(text));
    const auto v = numberOf(text);
    if (!v)
        throw UsageError(std::string(info.name) + " needs a number, not '" + text + "'");
    // Both bounds are allowed. They are floats like the parsed value, so "0.1" for Distance equals
    // its minimum and passes. A NaN would slip through both comparisons, but numberOf has already
    // refused it.
    if (*v < info.minimum || *v > info.maximum)
        throw UsageError(std::string(info.name) + " = " + trimmed(text) + " is outside its range " +
                         printed(info.minimum) + " to " + printed(info.maximum));
    return *v;
}

// Expects the table's spelling of the name and a value that valueOf has accepted. X, Y and Z have
// no branch because applyParameters handles them itself.
void set(ParameterSet& p, IExtraParameterSet& clarity, const std::string& name, float v)
{
    // Used by the switch branches alone, where v is exactly 1 or 0.
    const bool on = v != 0.0f;
    if (name == "Azimuth") p.setAzimuth(v, false);
    else if (name == "Elevation") p.setElevation(v, false);
    else if (name == "Distance") p.setDistance(v, false);
    else if (name == "DirectGain") p.setDirectGain(v, false);
    else if (name == "AzimuthScale") p.setAzimuthScale(v, false);
    else if (name == "DistanceScale") p.setDistanceScale(v, false);
    else if (name == "Occlusion") p.setOcclusion(v, false);
    else if (name == "VirtualAcoustics") p.setRoomType(static_cast<VirtualAcoustics::Type>(v), false);
    else if (name == "RoomSize") p.setRoomSize(v, false);
    else if (name == "ReverbON") p.setReverbEnabled(on, false);
    else if (name == "ReverbGain") p.setReverbGain(v, false);
    else if (name == "ReverbLowPass") p.setReverbLowPass(v, false);
    else if (name == "ReverbHighPass") p.setReverbHighPass(v, false);
    else if (name == "ReflectionON") p.setReflectionsEnabled(on, false);
    else if (name == "ReflectionGain") p.setReflectionGain(v, false);
    else if (name == "ReflectionLowPass") p.setReflectionLowPass(v, false);
    else if (name == "ReflectionHighPass") p.setReflectionHighPass(v, false);
    else if (name == "RealTimeAuralization") p.setRealtimeAuralization(on, false);
    else if (name == "TopWall") p.setTopWall(v, false);
    else if (name == "BottomWall") p.setBottomWall(v, false);
    else if (name == "FrontWall") p.setFrontWall(v, false);
    else if (name == "BackWall") p.setBackWall(v, false);
    else if (name == "LeftWall") p.setLeftWall(v, false);
    else if (name == "RightWall") p.setRightWall(v, false);
    else if (name == "Bypass") p.setBypass(on, false);
    else if (name == "BassBoost") p.setBassBoostEnabled(on, false);
    else if (name == "PerformanceMode") p.setPerformanceMode(on, false);
    else if (name == "StereoWidth") p.setStereoWidth(v, false);
    else if (name == "MasterGain") p.setMasterGain(v, false);
    else if (name == "LfeGain") p.setLfeGain(v, false);
    else if (name == "Clarity") clarity.setClarity(v);
    else if (name == "DirectPathOcclusion") p.setDirectPathOcclusion(v, false);
}

struct FormatName {
    std::string name;
    IOutputFormat::Format format;
};

// The list is made once, on the first call, and lives until the program ends, so returning a
// reference is fine. Its order is the order shown to users and also the search order: if two
// entries shared a name, the first would win.
const std::vector<FormatName>& formatNames()
{
    static const std::vector<FormatName> names = [] {
        std::vector<FormatName> n = {{"binaural", IOutputFormat::Binaural}, {"stereo", IOutputFormat::Stereo},
                                     {"ambix1", IOutputFormat::Ambix1},     {"ambix2", IOutputFormat::Ambix2},
                                     {"ambix3", IOutputFormat::Ambix3},     {"fuma1", IOutputFormat::Fuma1},
                                     {"fuma2", IOutputFormat::Fuma2},       {"fuma3", IOutputFormat::Fuma3}};
        // The layouts offered to the user; their host variants share the names and are
        // reached by number.
        for (int id = 21; id <= 70; ++id) {
            // Picks 21 to 46 and four single ids above them. The second test then drops ids in
            // that span that stand for no loudspeaker layout.
            const bool offered = (id <= 46) || id == 48 || id == 61 || id == 63 || id == 65;
            if (offered && isSpeakerLayoutFormat(id))
                n.push_back({speakerLayoutName(id), static_cast<IOutputFormat::Format>(id)});
        }
        return n;
    }();
    return names;
}

// Wider than the list in formatNames: it also accepts layouts left out of the menu, which lets
// them be chosen by number. The range test relies on every number from Ambix1 to Fuma3 being a
// format.
bool isFormat(int id)
{
    return id == IOutputFormat::Binaural || id == IOutputFormat::Stereo ||
        (id >= IOutputFormat::Ambix1 && id <= IOutputFormat::Fuma3) || isSpeakerLayoutFormat(id);
}

} // namespace

const std::vector<ParameterInfo>& parameterInfos() { return infos; }

void applyParameters(const NamedValues& values, ParameterSet& parameters, IExtraParameterSet& clarity)
{
    // Notes whether any of the polar settings was given, so that a clash with X, Y or Z can be
    // found after the loop.
    bool polar = false;
    // Optional, so that a coordinate given as 0 differs from one not given. This matters most for
    // Z, whose fallback is 3.
    std::optional<float> x, y, z;
    // Values take effect as they are read, so when a name is given twice the later value wins.
    for (const auto& [name, text] : values) {
        const ParameterInfo& info = infoOf(name);
        const float v = valueOf(info, text);
        // The table's spelling, so "azimuth" from the user still matches "Azimuth" below.
        const std::string key = info.name;
        if (key == "X" || key == "Y" || key == "Z") {
            (key == "X" ? x : key == "Y" ? y : z) = v;
            continue;
        }
        polar = polar || key == "Azimuth" || key == "Elevation" || key == "Distance";
        set(parameters, clarity, key, v);
    }
    // Without a Cartesian coordinate there is nothing to convert, and any polar values have
    // already been set in the loop.
    if (!x && !y && !z)
        return;
    // Tested after the loop so that the result does not depend on which form came first.
    if (polar)
        throw UsageError("give the source position either as Azimuth, Elevation and Distance or as X, Y and Z, "
                         "not both");
    // A lone X=3 becomes the point (3, 0, 3), about 4.24 m away.
    const auto p = SphericalPosition::fromCartesian(x.value_or(0.0f), y.value_or(0.0f), z.value_or(3.0f));
    // The bounds on single coordinates do not bound the distance: 30, 30, 30 lies about 52 m out,
    // and X=0 with Z=0 is at the head itself. The limits repeat those of the Distance row and must
    // change with it.
    if (p.getDistance() < 0.1f || p.getDistance() > 30.0f)
        throw UsageError("the position X, Y, Z lies " + printed(p.getDistance()) +
                         " m away; the distance must be 0.1 to 30 m");
    parameters.setAzimuth(p.getAzimuth(), false);
    parameters.setElevation(p.getElevation(), false);
    parameters.setDistance(p.getDistance(), false);
}

IOutputFormat::Format outputFormatByName(const std::string& name)
{
    const std::string wanted = lower(trimmed(name));
    for (const auto& f : formatNames())
        if (lower(f.name) == wanted)
            return f.format;
    // Names are tried first, then a whole number that isFormat knows: "21.0" counts as 21, while
    // "21.5" is refused. A name such as "7.1.4" is no number to numberOf, because parsing stops
    // before the second dot.
    if (const auto n = numberOf(name); n && *n == std::floor(*n) && isFormat(static_cast<int>(*n)))
        return static_cast<IOutputFormat::Format>(static_cast<int>(*n));
    throw UsageError("unknown output format '" + name + "' (halvox-render --list shows every format)");
}

// Tries the menu name first, then a layout's name with its number added, since layouts outside the
// menu can share a name with one inside it. Anything else is shown by number alone.
std::string outputFormatName(IOutputFormat::Format format)
{
    for (const auto& f : formatNames())
        if (f.format == format)
            return f.name;
    if (isSpeakerLayoutFormat(format))
        return speakerLayoutName(format) + " (format " + std::to_string(static_cast<int>(format)) + ")";
    return "format " + std::to_string(static_cast<int>(format));
}

std::vector<std::string> outputFormatNames()
{
    std::vector<std::string> n;
    for (const auto& f : formatNames())
        n.push_back(f.name);
    return n;
}

VirtualAcoustics::Type roomByName(const std::string& name)
{
    const std::string wanted = lower(trimmed(name));
    // A room's position in roomNames is its enumerator value, so the order of that table must
    // follow the enum.
    for (std::size_t t = 0; t < roomNames.size(); ++t)
        if (lower(roomNames[t]) == wanted)
            return static_cast<VirtualAcoustics::Type>(t);
    // The upper limit is exclusive, as numbering starts at 0. Fractions are refused and not
    // rounded.
    if (const auto n = numberOf(name); n && *n == std::floor(*n) && *n >= 0 && *n < VirtualAcoustics::count)
        return static_cast<VirtualAcoustics::Type>(static_cast<int>(*n));
    throw UsageError("unknown room '" + name + "' (halvox-render --list shows every room)");
}

} // namespace halvox::render
