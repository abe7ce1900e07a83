/*
 * Runs one filtered mono signal through a two-channel room response and spreads the result over a
 * loudspeaker layout. The constructor builds the convolution before it can compute the starting
 * level, then sorts the layout into speakers and LFE channels and fixes the speakers' mid and side
 * gains. Each block brings the response towards the current room size, convolves into a shared
 * work buffer and turns left and right into mid and side in place. The speakers are mixed before
 * that same mid buffer is rescaled for the LFE channels.
 */
#include "reverb/MultiSpeakerReverb.h"

#include "reverb/ReverbLevels.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float rampMs = 5.0f;

// A coordinate's share of its half-axis total.
float share(float v, float positive, float negative, float weight)
{
    // The shares on one half-axis add up to its weight: x values of 1 and 3 with weight 1 give
    // 0.25 and 0.75. Negative coordinates give positive shares too, which keeps the square root of
    // the mid gain real.
    if (v > 0.0f && positive > 0.0f)
        return weight * v / positive;
    if (v < 0.0f && negative > 0.0f)
        return -weight * v / negative;
    return 0.0f;
}

void placeSpeakers(std::vector<ReverbSpeaker>& speakers)
{
    float xp = 0, xn = 0, yp = 0, yn = 0, zp = 0, zn = 0;
    for (const auto& s : speakers) {
        const float x = s.position.getX(), y = s.position.getY(), z = s.position.getZ();
        (x >= 0 ? xp : xn) += std::fabs(x);
        (y >= 0 ? yp : yn) += std::fabs(y);
        (z >= 0 ? zp : zn) += std::fabs(z);
    }
    // Height counts twice: layouts have few speakers above or below the horizon.
    const int n = (xp > 0) + (xn > 0) + 2 * (yp > 0) + 2 * (yn > 0) + (zp > 0) + (zn > 0);
    // Dividing by the summed weights of the occupied half-axes makes all speaker weights add up to
    // 1. With every speaker at the origin n is 0, and the divisor stays 1.
    const float d = n > 1 ? static_cast<float>(n) : 1.0f;

    std::vector<float> weights;
    std::vector<float> sides;
    float sideTotal = 0.0f;
    for (const auto& s : speakers) {
        const float x = s.position.getX(), y = s.position.getY(), z = s.position.getZ();
        const float w = (share(x, xp, xn, 1.0f) + share(y, yp, yn, 2.0f) + share(z, zp, zn, 1.0f)) / d;
        weights.push_back(w);
        sides.push_back(-x * w);
        sideTotal += std::fabs(-x * w);
    }
    // For two speakers at x = -1 and x = 1, both weights are 0.5 and both mid gains 0.5, while the
    // side gains are 0.5 and -0.5. Mixing mid l + r with side l - r then returns exactly l to the
    // first and r to the second.
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        speakers[i].midGain = 0.5f * std::sqrt(2.0f * weights[i]);
        // A layout with every speaker on the median plane has no side to reproduce.
        const float t = sideTotal > 0.0f ? sides[i] / sideTotal : 0.0f;
        speakers[i].sideGain = t >= 0.0f ? 0.5f * std::sqrt(2.0f * t) : -0.5f * std::sqrt(-2.0f * t);
    }
}
} // namespace

MultiSpeakerReverb::MultiSpeakerReverb(std::uint64_t b, double rate, float factor,
                                       const IMultichannelReverbParameterView& v,
                                       const IConvolutionFactory& convolutions,
                                       const IGenericBiquadFilterFactory& filters,
                                       std::unique_ptr<IReverbFilter> filter,
                                       const std::vector<LayoutSpeaker>& layout)
    : gainFactor(factor), view(v), blockSize(b), work(2, b), inputFilters(rate, v, filters), mono(1, b), levelRamp(1.0f, rate, rampMs),
      lfeRamp(lfeLevel(v.getLfeGain()), rate, rampMs)
{
    // The maker reads the filter's upsampling factor here, so it has to exist before the filter is
    // moved away on the next statement.
    const auto makeConvolution = reverbConvolutionMaker(convolutions, rate, blockSize, *filter);
    convolution = std::make_unique<ReverbConvolution>(std::move(filter), makeConvolution, blockSize,
                                                      view.getRoomSize());
    // The level needs the finished convolution, so the ramp was first built at 1 and is replaced
    // here with its length kept. The first block thus starts at the right level instead of gliding
    // from 1.
    levelRamp = tamb::SmoothValue<float>(computeLevel(), levelRamp.getRampLength());

    // The index in the layout is the output channel, so entries of other types still use up a
    // number.
    for (std::uint64_t c = 0; c < layout.size(); ++c) {
        if (layout[c].type == LayoutSpeaker::Regular)
            speakers.push_back({c, layout[c].position, 0.0f, 0.0f});
        else if (layout[c].type == LayoutSpeaker::Lfe)
            lfeChannels.push_back(c);
    }
    placeSpeakers(speakers);
}

float MultiSpeakerReverb::computeLevel() const
{
    return convolution->getGain() * speakerReverbLevel(view, gainFactor);
}

void MultiSpeakerReverb::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    convolution->update(view.getRoomSize());

    const ChannelView monoView = mono.getChannelView(0);
    inputFilters.process(view, input.getChannelView(0), monoView);
    convolution->process(monoView, work);

    levelRamp.setTarget(computeLevel());
    float* mid = work.getChannel(0);
    float* side = work.getChannel(1);
    // Both samples are read before either is overwritten, since mid and side replace left and
    // right in the same buffer.
    for (std::uint64_t n = 0; n < blockSize; ++n) {
        const float c = levelRamp.getNext();
        const float l = c * mid[n];
        const float r = c * side[n];
        mid[n] = l + r;
        side[n] = l - r;
    }

    const std::uint64_t frames = std::min(output.getNumFrames(), blockSize);
    for (const auto& s : speakers) {
        if (s.channel >= output.getNumChannels())
            continue;
        float* out = output.getChannel(s.channel);
        for (std::uint64_t n = 0; n < frames; ++n)
            out[n] = mid[n] * s.midGain + side[n] * s.sideGain;
        // Output frames beyond the block are silenced, as the work buffer holds no samples for
        // them.
        std::fill(out + frames, out + output.getNumFrames(), 0.0f);
    }

    if (lfeChannels.empty())
        return;
    lfeRamp.setTarget(lfeLevel(view.getLfeGain()));
    // This overwrites the mid signal, so it has to stay after the speaker mix.
    for (std::uint64_t n = 0; n < blockSize; ++n)
        mid[n] *= lfeRamp.getNext();
    for (const auto c : lfeChannels) {
        if (c >= output.getNumChannels())
            continue;
        std::copy(mid, mid + frames, output.getChannel(c));
    }
}

} // namespace halvox::velk
