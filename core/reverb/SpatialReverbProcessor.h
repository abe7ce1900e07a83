#pragma once

#include "convolution/IConvolution.h"
#include "engine/Processors.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"
#include "reverb/ReverbConvolution.h"
#include "reverb/ReverbInputFilters.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// The reverb of the Ambisonic outputs: the two channels of the room response as two virtual
// sources, left slightly above and right slightly below the horizon.
class SpatialReverbProcessor : public ISpatialProcessor {
public:
    static constexpr SpatializerDirection leftDirection{-90.0f, 10.0f, true};
    static constexpr SpatializerDirection rightDirection{90.0f, -5.0f, true};

    SpatialReverbProcessor(std::uint64_t blockSize, double sampleRate, float gainFactor, const IOutputFormat& format,
                           const IMultichannelReverbParameterView& view, const ISpatializerFactory& spatializers,
                           const IConvolutionFactory& convolutions, const IGenericBiquadFilterFactory& filters,
                           std::unique_ptr<IReverbFilter> filter);

    // Reads input channel 0; assigns the whole output.
    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;

private:
    float gainFactor;
    std::uint64_t blockSize;
    const IMultichannelReverbParameterView& view;
    std::unique_ptr<ReverbConvolution> convolution;
    MultichannelBuffer work; // 2 x B
    ReverbInputFilters inputFilters;
    MultichannelBuffer mono; // 1 x B
    std::unique_ptr<ISpatializer> left;
    std::unique_ptr<ISpatializer> right;
};

} // namespace halvox::velk
