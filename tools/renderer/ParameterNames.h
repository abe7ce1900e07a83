#pragma once

#include "parameters/ParameterSet.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace halvox::render {

// A mistake on the command line; the message says what to do instead.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value the renderer sets by name: the plug-in's state keys, in its parameter order.
struct ParameterInfo {
    enum Kind { Number, Switch, Room };
    const char* name;
    Kind kind;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit;
};

const std::vector<ParameterInfo>& parameterInfos();

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// Sets the values on the parameter set (without notifications) and the clarity amount, in
// order. The source position is given either as Azimuth, Elevation and Distance or as X, Y
// and Z in metres (x to the right, y up, z to the front; missing ones as 0, 0, 3). Names are
// matched without regard to case. Throws UsageError for an unknown name, a value that is not
// a number, a switch or a room name, or a value outside its range.
void applyParameters(const NamedValues& values, velk::ParameterSet& parameters, velk::IExtraParameterSet& clarity);

// The output format of a name: "binaural", "stereo", "ambix1" to "ambix3", "fuma1" to "fuma3",
// a loudspeaker layout's name ("5.1 ITU", "7.1.4", ...) or a format number. Throws UsageError.
velk::IOutputFormat::Format outputFormatByName(const std::string& name);
// The name under which a format is chosen.
std::string outputFormatName(velk::IOutputFormat::Format format);
// Every format name, in menu order.
std::vector<std::string> outputFormatNames();

// A room type by its name ("Concert Hall 1", any case) or number 0 to 47. Throws UsageError.
velk::VirtualAcoustics::Type roomByName(const std::string& name);

} // namespace halvox::render
