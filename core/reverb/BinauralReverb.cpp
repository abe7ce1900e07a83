/*
 * Produces the two-channel reverb: the mono source is filtered, convolved with the room response,
 * then scaled by a gain and a running level. The builder supplies the filters and convolutions,
 * while the parameter view is read again in every block, so changes to room size, occlusion,
 * reverb gain and distance take effect without rebuilding the object. Both classes keep a
 * reference to that view, which must outlive them.
 */
#include "reverb/BinauralReverb.h"

#include "reverb/ChannelProcessorManager.h"
#include "reverb/ReverbLevels.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float filterQ = 0.707f;
constexpr float filterGainDb = 0.0f;
} // namespace

BinauralReverbBuilder::BinauralReverbBuilder(float rate, std::uint64_t b, std::uint64_t p, std::int32_t factor,
                                             const IReverbParameterView& v,
                                             std::unique_ptr<IGenericBiquadFilterFactory> f,
                                             std::unique_ptr<IConvolutionFactory> c)
    : sampleRate(rate), blockSize(b), partitions(p), upsamplingFactor(factor), view(v), filters(std::move(f)),
      convolutions(std::move(c)),
      lowPassUpdater([&v](IGenericBiquadFilter& filter) { filter.setFrequency(v.getReverbLowPass()); }),
      highPassUpdater([&v](IGenericBiquadFilter& filter) { filter.setFrequency(v.getReverbHighPass()); })
{
}

void BinauralReverbBuilder::createInputFilters(std::unique_ptr<IChannelProcessor>& out) const
{
    auto manager = std::make_unique<ChannelProcessorManager<IGenericBiquadFilter>>();
    std::unique_ptr<IGenericBiquadFilter> lowPass;
    std::unique_ptr<IGenericBiquadFilter> highPass;
    filters->createLowpass(lowPass, sampleRate, view.getReverbLowPass(), filterQ, filterGainDb);
    filters->createHighpass(highPass, sampleRate, view.getReverbHighPass(), filterQ, filterGainDb);
    // Each filter is registered with the updater that sets its own cut-off from the view.
    manager->addProcessor(std::move(lowPass), lowPassUpdater);
    manager->addProcessor(std::move(highPass), highPassUpdater);
    out = std::move(manager);
}

void BinauralReverbBuilder::createConvolution(std::unique_ptr<IConvolution>& out, std::uint64_t count) const
{
    // A request is capped at the configured number of partitions: asking for 40 with a limit of 32
    // creates 32.
    convolutions->create(out, sampleRate, blockSize, std::min(count, partitions), upsamplingFactor);
}

BinauralReverb::BinauralReverb(std::uint64_t b, const IReverbParameterView& v, const IBinauralReverbBuilder& builder,
                               std::unique_ptr<IReverbFilter> filter, ReverbDistanceLaw law)
    : blockSize(b), view(v), distanceLaw(std::move(law))
{
    builder.createInputFilters(inputFilters);
    convolution = std::make_unique<ReverbConvolution>(
        std::move(filter),
        [&builder](std::unique_ptr<IConvolution>& out, std::uint64_t partitions) {
            // The builder is captured by reference, so it must still exist whenever the
            // convolution calls this.
            builder.createConvolution(out, partitions);
        },
        blockSize, view.getRoomSize());
}

void BinauralReverb::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    // The room size is passed on before the convolution runs and before its gain is read below, so
    // both follow the current room.
    convolution->update(view.getRoomSize());
    const ChannelView source = input.getChannelView(0);
    // The filters work in place, so the convolution below reads the filtered samples through the
    // same view.
    inputFilters->process(source);
    convolution->process(source, output);

    const std::uint64_t frames = std::min(blockSize, output.getNumFrames());
    const float gain = convolution->getGain() * reverbOcclusionGain(view.getOcclusion());
    // This part is only a target that the running level follows, whereas the convolution and
    // occlusion gain above applies in full from the first frame.
    const float target = decibelsToGain(view.getReverbGain()) * distanceLaw(view.getDistance(), view.getDistanceScale());
    float* const out[2] = {output.getChannel(0), output.getChannel(1)};
    // The level advances once per channel and frame.
    for (std::uint64_t n = 0; n < frames; ++n) {
        for (std::uint64_t c = 0; c < channels; ++c) {
            // The level persists between blocks, so a new target does not restart it. Within a
            // frame, the second channel uses a level one step later than the first; swapping the
            // loops would change the output.
            level = level * a + target * b;
            out[c][n] = out[c][n] * gain * level;
        }
    }
}

} // namespace halvox::velk
