#pragma once

#include "SofaHrirs.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace hvxdata {

struct HrirFamily {
    int sampleRate;
    std::size_t length; // samples per ear of one response
    char digit;         // of the file name "HVXdata12<digit>.dat"
};

inline constexpr HrirFamily hrirFamilies[] = {{44100, 128, '0'}, {48000, 139, '1'}, {24000, 70, '2'}};

inline constexpr std::size_t hrirCount = 2522;

// A direction of the set: azimuth positive to the left, -180 ... 180; elevation -90 ... 90.
struct GridDirection {
    int azimuth;
    int elevation;
};

// The direction of response i of an HRIR data file, in the file's order: the lower pole, the
// 0-degree column, the upper pole, then the columns -5 ... -175, 180, 175 ... 5 degrees, each
// from -85 to +85 degrees of elevation.
GridDirection fileDirection(std::size_t i);

// The 2522 responses of one family as interleaved stereo frames, channel 0 the right ear and
// channel 1 the left ear; length samples each, at the family's rate. Directions between the
// measurements are interpolated on onset-aligned responses; below the lowest measured ring
// the set fades towards a pole made from the average of that ring. The earliest onset sits
// a fraction of a millisecond after the start, each response ends in a short taper, and the
// responses are scaled so that the frontal one carries unit energy per ear.
std::vector<float> buildHrirFile(const MeasuredSet& measured, const HrirFamily& family,
                                 const std::function<void(std::size_t done, std::size_t total)>& progress = {});

} // namespace hvxdata
