#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvxdata {

// The MIT KEMAR measurements that Debian's libmysofa1 package installs.
inline const char* const defaultSofaPath = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

struct MeasuredDirection {
    double azimuth = 0;   // degrees, 0 ... 360, counting to the left (the SOFA convention)
    double elevation = 0; // degrees, up positive
    std::array<std::vector<double>, 2> ears; // [0] left ear, [1] right ear
};

struct MeasuredSet {
    double sampleRate = 0;
    std::size_t length = 0; // samples of every response
    std::vector<MeasuredDirection> directions;
};

class SofaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a SimpleFreeFieldHRIR SOFA file: two receivers, one rate. Throws SofaError with a
// message for the user when the file is missing or not of that kind.
MeasuredSet loadSofa(const std::string& path);

} // namespace hvxdata
