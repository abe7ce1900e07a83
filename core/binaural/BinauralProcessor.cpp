/*
 * Runs one block of a source through the response pair, rendering that pair again when the update
 * checker reports a change. Outside performance mode a new pair is cross-faded with the old one;
 * otherwise the playing convolution's signal goes straight to the output. playing says which
 * convolution is heard per ear, and held keeps a copy of its pair so that an identical rendering
 * can be recognised. The convolution gain and the occlusion are applied last.
 */
#include "binaural/BinauralProcessor.h"
#include "binaural/BinauralProcessorBuilder.h"

#include "parameters/IParameterSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halvox::velk {

namespace {
constexpr int dividingRamp = 1;
// Decibels per unit of occlusion: 50 gives -12 dB, a factor of about 0.25.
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
    // Same shape as response, since isHeld and hold go over whole channels of both.
    held = MultichannelBuffer(ears, builder.getResponseBufferLength());
    idle = MultichannelBuffer(1, blockSize);
    builder.createRenderers(renderers);
    ramps.create(ramp, responseLength, responseTailRamp, 1.0f, dividingRamp);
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
        // Runs after the renderers, so that it shapes their combined result.
        ramp->process(response);
    }

    if (!performanceMode && changed) {
        MultichannelBuffer& old = crossFader->getBuffer();
        for (std::uint64_t e = 0; e < channels; ++e) {
            IConvolution& current = *convolutions[playing[e]];
            IConvolution& free = *convolutions[partnerOf(playing[e])];
            // The playing convolution still holds the previous pair: its output is the old
            // signal. Its first N samples are kept for the fade.
            const ChannelView target = out.getChannelView(e);
            current.process(input, target);
            const ChannelView kept = old.getChannelView(e);
            const std::uint64_t written = std::min(blockSize, target.frames);
            std::copy(target.begin(), target.begin() + std::min(written, kept.frames), kept.begin());
            if (isHeld(e)) {
                // The same pair: the same signal, already in place. The free one takes the
                // block all the same.
                free.process(input, idle.getChannelView(0));
            } else {
                free.setImpulseResponse(response.getChannelView(e));
                // Must follow the copy above: target now takes the new signal, and the fade needs
                // the start of the old one.
                free.process(input, target);
                playing[e] = partnerOf(playing[e]);
                hold(e);
            }
        }
        // Set after the loop: on the first pair the second ear must still find it false, or it
        // would be compared with a held channel that was never filled.
        heldKnown = true;
        crossFader->process(out);
    } else {
        for (std::uint64_t e = 0; e < channels; ++e) {
            IConvolution& current = *convolutions[playing[e]];
            if (changed) {
                // A change gets here in performance mode only, so the playing convolution takes
                // the new pair at once and playing never moves.
                current.setImpulseResponse(response.getChannelView(e));
                hold(e);
            }
            current.process(input, out.getChannelView(e));
            // Without performance mode the free one must not miss a block of history.
            if (!performanceMode)
                convolutions[partnerOf(playing[e])]->process(input, idle.getChannelView(0));
        }
        heldKnown = heldKnown || changed;
    }

    // The first convolution's gain stands for all of them; the builder creates them with the same
    // arguments.
    const float gain = convolutions[0]->getGain() * std::pow(10.0f, occlusionDb * view.getOcclusion() / 20.0f);
    for (std::uint64_t c = 0; c < channels; ++c) {
        const ChannelView channel = out.getChannelView(c);
        for (float& x : channel)
            x *= gain;
    }
}

// Compares bits, not values: 0.0 against -0.0 counts as a new pair.
bool BinauralProcessor::isHeld(std::uint64_t e) const
{
    return heldKnown &&
           std::memcmp(held.getChannel(e), response.getChannel(e), response.getNumFrames() * sizeof(float)) == 0;
}

void BinauralProcessor::hold(std::uint64_t e)
{
    std::memcpy(held.getChannel(e), response.getChannel(e), response.getNumFrames() * sizeof(float));
}

} // namespace halvox::velk
