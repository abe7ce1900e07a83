#pragma once

#include "buffers/MultichannelBuffer.h"

#include <cstddef>
#include <memory>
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

    // Loads like load and returns the set of that rate as an immutable object: its rate,
    // length and responses stay as they are for as long as the caller holds it, whatever
    // other instances load later. An engine keeps one and reads only that on its audio
    // thread. The default hands back this object itself, without ownership: it suits sets
    // whose content never changes after their first load and that outlive their users.
    virtual std::shared_ptr<const IHrir> loadSet(int sampleRate, const std::string& dataFolder)
    {
        load(sampleRate, dataFolder);
        return std::shared_ptr<const IHrir>(std::shared_ptr<const IHrir>(), this);
    }
};

} // namespace halvox::velk
