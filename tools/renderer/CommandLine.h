#pragma once

#include "AudioFile.h"
#include "ParameterNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvox::render {

inline constexpr const char* defaultDataFolder = "/opt/Orlem/HalvoxKORVO2";
inline constexpr double minOrbitSeconds = 0.01;

struct Settings {
    std::string inputPath;          // empty when a test signal is asked for
    double testSignalSeconds = 0.0; // above 0: render the generated test signal
    double testSignalRate = 48000.0;
    std::string outputPath;
    velk::IOutputFormat::Format format = velk::IOutputFormat::Binaural;
    std::uint64_t hostBlock = 512;
    std::string dataFolder = defaultDataFolder;
    NamedValues parameters;
    double orbitSeconds = 0.0;
    double tailSeconds = -1.0; // below 0: as long as the room needs
    enum class Progress { Automatic, On, Off } progress = Progress::Automatic;
    bool quiet = false;
    bool list = false;
    bool help = false;
};

// Reads the arguments after the program name. Throws UsageError naming what is wrong.
Settings parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();
// The output formats, rooms and parameter names with their ranges.
std::string listText();

} // namespace halvox::render
