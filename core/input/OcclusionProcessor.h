#pragma once

#include "engine/Processors.h"
#include "filters/GenericBiquadFilterFactory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// A low-pass per channel whose cut-off follows an occlusion amount from 0 (open, the
// filters do not run) to 1 (200 Hz). Reads the amount through the pointer at every block.
class OcclusionProcessor : public IInPlaceProcessor {
public:
    OcclusionProcessor(double sampleRate, std::uint64_t channelCount, const float* occlusion,
                       const IGenericBiquadFilterFactory& filters);

    void process(MultichannelBuffer& buffer) override;

    // 200 × 100^(1 − a) Hz: 20000 Hz toward 0, 2000 Hz at 0.5, 200 Hz at 1.
    static float cutOffFor(float occlusion);

private:
    const float* occlusion;
    std::uint64_t channelCount;
    std::vector<std::unique_ptr<IGenericBiquadFilter>> filters;
};

} // namespace halvox::velk
