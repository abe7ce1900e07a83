#pragma once

#include "engine/Processors.h"
#include "filters/GenericBiquadFilterFactory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// Air absorption: a low-pass and a high-pass per channel whose cut-offs follow the effective
// source distance (read through the pointer at every block).
class AirFilterProcessor : public IInPlaceProcessor {
public:
    AirFilterProcessor(double sampleRate, std::uint64_t channelCount, const float* distance,
                       const IGenericBiquadFilterFactory& filters);

    void process(MultichannelBuffer& buffer) override;

    // From about 19910 Hz at 0.1 m down to 3000 Hz from 33.3 m on.
    static float lowPassFor(float distance);
    // From about 10.4 Hz at 0.1 m up to 140 Hz from 30 m on.
    static float highPassFor(float distance);

private:
    const float* distance;
    std::uint64_t channelCount;
    std::vector<std::unique_ptr<IGenericBiquadFilter>> lowPasses;
    std::vector<std::unique_ptr<IGenericBiquadFilter>> highPasses;
};

} // namespace halvox::velk
