/*
 * Renders one block of reverb from a mono feed: input channel 0 is filtered into mono, convolved
 * into the two channels of work, scaled by the convolution's gain, and each channel then goes to
 * its own spatializer at a fixed direction. Room size, filter cutoffs, level and LFE gain are read
 * from the view again in each block, so the view must outlive the processor.
 */
#include "reverb/SpatialReverbProcessor.h"

#include "reverb/ReverbLevels.h"

namespace halvox::velk {

SpatialReverbProcessor::SpatialReverbProcessor(std::uint64_t b, double rate, float factor, const IOutputFormat& format,
                                               const IMultichannelReverbParameterView& v,
                                               const ISpatializerFactory& spatializers,
                                               const IConvolutionFactory& convolutions,
                                               const IGenericBiquadFilterFactory& filters,
                                               std::unique_ptr<IReverbFilter> filter)
    : gainFactor(factor), blockSize(b), view(v), work(2, b), inputFilters(rate, v, filters), mono(1, b)
{
    spatializers.create(left, blockSize, rate, &format);
    spatializers.create(right, blockSize, rate, &format);
    // Has to come before the next statement, which moves filter away; filter must not be null, as
    // it is dereferenced here.
    const auto makeConvolution = reverbConvolutionMaker(convolutions, rate, blockSize, *filter);
    convolution = std::make_unique<ReverbConvolution>(std::move(filter), makeConvolution, blockSize,
                                                      view.getRoomSize());
}

void SpatialReverbProcessor::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    // Cleared once, ahead of both spatializers, because they write to the same output.
    output.clear();
    convolution->update(view.getRoomSize());

    const ChannelView monoView = mono.getChannelView(0);
    inputFilters.process(view, input.getChannelView(0), monoView);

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
