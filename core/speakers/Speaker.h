/*
 * Turns the panning shares given to one loudspeaker into a single gain and mixes the feed into its
 * output channel. Direct and indirect shares add up separately, and a change to either retargets
 * the gain through the two laws, so shares must be reset before a new panning pass. Mixing draws
 * one gain value per sample and adds to what the channel already holds.
 */
#pragma once

#include "speakers/ISpeaker.h"
#include "templates/SmoothValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvox::velk {

// Share-to-gain laws: v^(N/D).
template <int N, int D>
struct ConstantPower {
    // The casts keep the division in floating point; as integers, 3/4 would be 0 and every gain 1.
    static float apply(float v) { return std::pow(v, static_cast<float>(N) / static_cast<float>(D)); }
};

template <>
struct ConstantPower<1, 2> {
    static float apply(float v) { return std::sqrt(v); }
};

struct ConstantGain {
    static float apply(float v) { return v; }
};

// A real speaker. Its gain ramps to DirectLaw(direct share) + IndirectLaw(indirect share)
// whenever a share changes.
template <typename DirectLaw, typename IndirectLaw, typename Value>
class Speaker : public ISpeaker {
public:
    Speaker(const SphericalPosition& position, std::uint64_t channel, double sampleRate)
        : position(position), channel(channel), gain(0.0f, sampleRate, 5.0f)
    {
    }

    SphericalPosition getPosition() const override { return position; }

    void addDirect(float value) override
    {
        direct += value;
        retarget();
    }

    void addIndirect(float value) override
    {
        indirect += value;
        retarget();
    }

    void resetShares() override
    {
        direct = 0.0f;
        indirect = 0.0f;
        retarget();
    }

    void setDirect(float value) override
    {
        // Replaces the share, so repeated calls with one LFE gain do not pile up.
        direct = value;
        retarget();
    }

    void process(ChannelView input, MultichannelBuffer& output) override
    {
        const ChannelView out = output.getChannelView(channel);
        if (out.empty() || input.empty())
            return;
        const std::uint64_t frames = std::min(input.frames, out.frames);
        for (std::uint64_t i = 0; i < frames; ++i)
            out[i] += gain.getNext() * input[i];
    }

private:
    // The laws act on the sums, not on each addition: two indirect shares of 0.25 give 0.5^0.75,
    // about 0.59, not 2 × 0.25^0.75, about 0.71.
    void retarget() { gain.setTarget(DirectLaw::apply(direct) + IndirectLaw::apply(indirect)); }

    SphericalPosition position;
    std::uint64_t channel;
    Value gain;
    float direct = 0.0f;
    float indirect = 0.0f;
};

using RegularSpeaker = Speaker<ConstantPower<1, 2>, ConstantPower<3, 4>, tamb::SmoothValue<float>>;
using LfeSpeaker = Speaker<ConstantGain, ConstantGain, tamb::SmoothValue<float>>;

} // namespace halvox::velk
