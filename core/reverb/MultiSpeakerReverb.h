#pragma once

#include "buffers/SphericalPosition.h"
#include "convolution/IConvolution.h"
#include "engine/Processors.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "formats/SpeakerLayouts.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"
#include "reverb/ReverbConvolution.h"
#include "reverb/ReverbInputFilters.h"
#include "templates/SmoothValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

struct ReverbSpeaker {
    std::uint64_t channel = 0;
    SphericalPosition position;
    float midGain = 0.0f;
    float sideGain = 0.0f;
};

// The reverb of the loudspeaker layouts: mid and side of the two response channels, mixed
// for every speaker by its position; the LFE channels carry the mid signal.
class MultiSpeakerReverb : public ISpatialProcessor {
public:
    MultiSpeakerReverb(std::uint64_t blockSize, double sampleRate, float gainFactor,
                       const IMultichannelReverbParameterView& view, const IConvolutionFactory& convolutions,
                       const IGenericBiquadFilterFactory& filters, std::unique_ptr<IReverbFilter> filter,
                       const std::vector<LayoutSpeaker>& speakers);

    // Reads input channel 0; writes every speaker and LFE channel of the layout.
    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;

    const std::vector<ReverbSpeaker>& getSpeakers() const { return speakers; }
    const std::vector<std::uint64_t>& getLfeChannels() const { return lfeChannels; }

private:
    float computeLevel() const;

    float gainFactor;
    const IMultichannelReverbParameterView& view;
    std::vector<ReverbSpeaker> speakers;
    std::vector<std::uint64_t> lfeChannels;
    std::unique_ptr<ReverbConvolution> convolution;
    std::uint64_t blockSize;
    MultichannelBuffer work; // 2 x B: left and right, then mid and side
    ReverbInputFilters inputFilters;
    MultichannelBuffer mono; // 1 x B
    tamb::SmoothValue<float> levelRamp;
    tamb::SmoothValue<float> lfeRamp;
};

} // namespace halvox::velk
