#pragma once

#include "buffers/MultichannelBuffer.h"

#include <cstddef>
#include <string>

namespace halvox::velk {

// The head-related impulse response set of one sample rate: 2522 stereo responses on a
// 5-degree grid. Azimuths here count positive to the left (callers negate source azimuths).
class IHrir {
public:
    virtual ~IHrir() = default;
    // Loads the set of the rate from the data folder; data-file exceptions pass through.
    virtual void load(int sampleRate, const std::string& dataFolder) = 0;
    // 2 for 88200/96000, 4 for 176400/192000, else 1.
    virtual int getUpsamplingFactor() const = 0;
    // Samples per ear of one response at the loaded rate.
    virtual std::size_t getHrirLength() const = 0;
    // Copies one response pair into channels 0 and 1 of out (>= 2 channels, >= length frames).
    virtual void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const = 0;
};

} // namespace halvox::velk
