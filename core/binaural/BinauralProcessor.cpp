#include "binaural/BinauralProcessor.h"

#include "parameters/IParameterSet.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr std::uint64_t tailRamp = 15;
constexpr int dividingRamp = 1;
constexpr float occlusionDb = -0.24f;
} // namespace

BinauralProcessor::BinauralProcessor(std::uint64_t b, bool performance, const ISpatialParameterSetView& v,
                                     const IBinauralProcessorBuilder& builder, const IFixedRampProcessorFactory& ramps)
    : blockSize(b), performanceMode(performance), view(v)
{
    ears = builder.getNumEars();
    responseLength = builder.getResponseLength();
    builder.createUpdateChecker(updateChecker);
    builder.createCrossFader(crossFader);
    builder.createConvolutions(convolutions);
    response = MultichannelBuffer(ears, builder.getResponseBufferLength());
    oldSignal = MultichannelBuffer(ears, blockSize);
    builder.createRenderers(renderers);
    ramps.create(ramp, responseLength, tailRamp, 1.0f, dividingRamp);
}

void BinauralProcessor::process(const MultichannelBuffer& in, MultichannelBuffer& out)
{
    const ChannelView input = in.getChannelView(0);
    const std::uint64_t channels = std::min<std::uint64_t>(ears, out.getNumChannels());

    const bool changed = updateChecker->hasChanged();
    if (changed) {
        response.clear();
        for (auto& renderer : renderers)
            renderer->process(response);
        ramp->process(response);
    }

    if (!performanceMode && changed) {
        MultichannelBuffer& old = crossFader->getBuffer();
        for (std::uint64_t e = 0; e < channels; ++e) {
            // The main convolution still holds the previous pair: its output is the old signal.
            // It is run over the whole block, so that its history stays whole, and only the
            // first N samples are kept for the fade.
            const ChannelView full = oldSignal.getChannelView(e);
            convolutions[e]->process(input, full);
            const ChannelView kept = old.getChannelView(e);
            std::copy(full.begin(), full.begin() + std::min(full.frames, kept.frames), kept.begin());
            convolutions[e]->setImpulseResponse(response.getChannelView(e));
            convolutions[e + 2]->setImpulseResponse(response.getChannelView(e));
            convolutions[e + 2]->process(input, out.getChannelView(e));
        }
        crossFader->process(out);
    } else {
        for (std::uint64_t e = 0; e < channels; ++e) {
            if (changed)
                convolutions[e]->setImpulseResponse(response.getChannelView(e));
            convolutions[e]->process(input, out.getChannelView(e));
        }
    }

    const float gain = convolutions[0]->getGain() * std::pow(10.0f, occlusionDb * view.getOcclusion() / 20.0f);
    for (std::uint64_t c = 0; c < channels; ++c) {
        const ChannelView channel = out.getChannelView(c);
        for (float& x : channel)
            x *= gain;
    }
}

} // namespace halvox::velk
