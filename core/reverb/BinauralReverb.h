#pragma once

#include "convolution/IConvolution.h"
#include "engine/ISpatialProcessorFactory.h"
#include "engine/Processors.h"
#include "filters/IGenericBiquadFilter.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"
#include "reverb/ReverbConvolution.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace halvox::velk {

// Makes the parts of a binaural reverb; discarded once the reverb stands.
class IBinauralReverbBuilder {
public:
    virtual ~IBinauralReverbBuilder() = default;
    // The reverb low-pass, then the high-pass, each following its frequency in the view.
    virtual void createInputFilters(std::unique_ptr<IChannelProcessor>& out) const = 0;
    // One convolution of the given number of partitions; the reverb asks for one per response
    // channel.
    virtual void createConvolution(std::unique_ptr<IConvolution>& out, std::uint64_t partitions) const = 0;
};

class BinauralReverbBuilder : public IBinauralReverbBuilder {
public:
    BinauralReverbBuilder(float sampleRate, std::uint64_t blockSize, std::uint64_t partitions,
                          std::int32_t upsamplingFactor, const IReverbParameterView& view,
                          std::unique_ptr<IGenericBiquadFilterFactory> filters,
                          std::unique_ptr<IConvolutionFactory> convolutions);

    void createInputFilters(std::unique_ptr<IChannelProcessor>& out) const override;
    void createConvolution(std::unique_ptr<IConvolution>& out, std::uint64_t partitions) const override;

private:
    float sampleRate;
    std::uint64_t blockSize;
    std::uint64_t partitions; // of the whole response
    std::int32_t upsamplingFactor;
    const IReverbParameterView& view;
    std::unique_ptr<IGenericBiquadFilterFactory> filters;
    std::unique_ptr<IConvolutionFactory> convolutions;
    std::function<void(IGenericBiquadFilter&)> lowPassUpdater;
    std::function<void(IGenericBiquadFilter&)> highPassUpdater;
};

// The reverb of the binaural and plain-stereo outputs: the two channels of the room response
// straight onto the two output channels, with a smoothed level.
class BinauralReverb : public ISpatialProcessor {
public:
    BinauralReverb(std::uint64_t blockSize, const IReverbParameterView& view, const IBinauralReverbBuilder& builder,
                   std::unique_ptr<IReverbFilter> filter, ReverbDistanceLaw distanceLaw);

    // Filters input channel 0 in place; writes output channels 0 and 1 (B frames).
    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;

private:
    std::uint64_t channels = 2;
    std::uint64_t blockSize;
    const IReverbParameterView& view;
    std::unique_ptr<IChannelProcessor> inputFilters;
    std::unique_ptr<ReverbConvolution> convolution;
    ReverbDistanceLaw distanceLaw;
    float a = 0.99f;
    float b = 0.00999999f; // not 0.01: the level settles a hair below its target
    float level = 1.0f;
};

} // namespace halvox::velk
