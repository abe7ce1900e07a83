#pragma once

#include "buffers/MultichannelBuffer.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "filters/IGenericBiquadFilter.h"
#include "parameters/IParameterSet.h"

#include <memory>

namespace halvox::velk {

// The low and high pass a speaker reverb runs its mono feed through, following the view.
class ReverbInputFilters {
public:
    ReverbInputFilters(double sampleRate, const IMultichannelReverbParameterView& view,
                       const IGenericBiquadFilterFactory& filters)
    {
        // The filters run at the rate as a float, like the binaural reverb's.
        const double rate = static_cast<float>(sampleRate);
        filters.createLowpass(lowPass, rate, view.getReverbLowPass(), q, gainDb);
        filters.createHighpass(highPass, rate, view.getReverbHighPass(), q, gainDb);
    }

    void process(const IMultichannelReverbParameterView& view, ChannelView input, ChannelView output)
    {
        lowPass->setFrequency(view.getReverbLowPass());
        highPass->setFrequency(view.getReverbHighPass());
        lowPass->process(input, output);
        highPass->process(output);
    }

private:
    static constexpr float q = 0.707f;
    static constexpr float gainDb = 0.0f;

    std::unique_ptr<IGenericBiquadFilter> lowPass;
    std::unique_ptr<IGenericBiquadFilter> highPass;
};

} // namespace halvox::velk
