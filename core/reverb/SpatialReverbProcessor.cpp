#include "reverb/SpatialReverbProcessor.h"

#include "reverb/ReverbLevels.h"

#include <algorithm>
#include <vector>

namespace halvox::velk {

namespace {
constexpr float filterQ = 0.707f;
constexpr float filterGainDb = 0.0f;
} // namespace

SpatialReverbProcessor::SpatialReverbProcessor(std::uint64_t b, double rate, float factor, const IOutputFormat& format,
                                               const IMultichannelReverbParameterView& v,
                                               const ISpatializerFactory& spatializers,
                                               const IConvolutionFactory& convolutions,
                                               const IGenericBiquadFilterFactory& filters,
                                               std::unique_ptr<IReverbFilter> filter)
    : gainFactor(factor), blockSize(b), view(v), work(2, b), mono(1, b)
{
    const double filterRate = static_cast<float>(rate);
    filters.createLowpass(lowPass, filterRate, view.getReverbLowPass(), filterQ, filterGainDb);
    filters.createHighpass(highPass, filterRate, view.getReverbHighPass(), filterQ, filterGainDb);
    spatializers.create(left, blockSize, rate, &format);
    spatializers.create(right, blockSize, rate, &format);
    const auto makeConvolution = reverbConvolutionMaker(convolutions, rate, blockSize, *filter);
    convolution = std::make_unique<ReverbConvolution>(std::move(filter), makeConvolution, blockSize,
                                                      view.getRoomSize());
}

void SpatialReverbProcessor::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    output.clear();
    convolution->update(view.getRoomSize());

    lowPass->setFrequency(view.getReverbLowPass());
    highPass->setFrequency(view.getReverbHighPass());
    const ChannelView monoView = mono.getChannelView(0);
    lowPass->process(input.getChannelView(0), monoView);
    highPass->process(monoView);

    convolution->process(monoView, work);
    const float gain = convolution->getGain();
    for (std::uint64_t c = 0; c < 2; ++c)
        for (float& x : work.getChannelView(c))
            x *= gain;

    const float level = speakerReverbLevel(view, gainFactor);
    const float lfe = lfeLevel(view.getLfeGain());
    left->setPosition(leftDirection, level, lfe);
    right->setPosition(rightDirection, level, lfe);
    left->process(work.getChannelView(0), output);
    right->process(work.getChannelView(1), output);
}

} // namespace halvox::velk
