#pragma once

#include "engine/Processors.h"
#include "parameters/IParameterSet.h"
#include "reflections/Reflections.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// The direct path of the Ambisonic and loudspeaker outputs: the early reflections, then the
// source itself placed by a spatializer with the frontal warp, the distance law, the direct
// gain and the LFE gain. Head rotation reaches these outputs only through the reflections.
class SpatialProcessor : public ISpatialProcessor {
public:
    // The spatializer is made by the factory for the format; the reflections (may be empty)
    // are taken over.
    SpatialProcessor(std::uint64_t blockSize, double sampleRate, float outputScale,
                     const ISpatialParameterSetView& view, const IOutputFormat& format,
                     const ISpatializerFactory& spatializers, std::unique_ptr<IReflections> reflections);

    // Reads input channel 0; assigns the whole output.
    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;

private:
    const ISpatialParameterSetView& view;
    float outputScale;
    std::unique_ptr<ISpatializer> spatializer;
    std::unique_ptr<IReflections> reflections;
};

// The frontal azimuth warp: stretches (scale above 1) or squeezes the front half-plane between
// -90 and 90 degrees; 0, +-90 and the rear stay. Off for scales within [0.99, 1.01].
float warpAzimuth(float azimuth, float scale);

// Direct-sound level by distance (metres, after the distance scale): 1 / ((d + 0.7)^0.75 +
// 0.3265) from 0.1 m on, faded out linearly between 7 and 33 m.
float directDistanceGain(float distance);

} // namespace halvox::velk
