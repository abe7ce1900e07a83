#pragma once

#include "filters/IGenericBiquadFilter.h"
#include "templates/HardValue.h"
#include "templates/SmoothValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvox::velk {

// The coefficient designs. n is the normalised frequency f / fs, q the quality, gainDb the
// gain in dB (ignored by the low- and high-pass).
struct LowpassBiquad {
    static BiquadCoefficients design(float n, float q, float gainDb);
};
struct HighpassBiquad {
    static BiquadCoefficients design(float n, float q, float gainDb);
};
// Shape fixed by sqrt(2); q is ignored.
struct LowShelfBiquad {
    static BiquadCoefficients design(float n, float q, float gainDb);
};
struct PeakBiquad {
    static BiquadCoefficients design(float n, float q, float gainDb);
};
// Audio EQ Cookbook shelves with slope S = min(1 / q, 10).
struct SlopedLowShelfBiquad {
    static BiquadCoefficients design(float n, float q, float gainDb);
};
struct SlopedHighShelfBiquad {
    static BiquadCoefficients design(float n, float q, float gainDb);
};

namespace biquad_detail {
template <typename V>
struct InputGain;

template <>
struct InputGain<tamb::HardValue<float>> {
    static tamb::HardValue<float> make(float) { return tamb::HardValue<float>(1.0f); }
    static void set(tamb::HardValue<float>& v, float g) { v.set(g); }
    static bool ramping(const tamb::HardValue<float>&) { return false; }
    static float next(tamb::HardValue<float>& v) { return v.get(); }
    static float current(const tamb::HardValue<float>& v) { return v.get(); }
};

template <>
struct InputGain<tamb::SmoothValue<float>> {
    // Filter input gains ramp over 5 ms.
    static tamb::SmoothValue<float> make(float sampleRate)
    {
        return tamb::SmoothValue<float>(1.0f, static_cast<double>(sampleRate), 5.0f);
    }
    static void set(tamb::SmoothValue<float>& v, float g) { v.setTarget(g); }
    static bool ramping(const tamb::SmoothValue<float>& v) { return v.isRamping(); }
    static float next(tamb::SmoothValue<float>& v) { return v.getNext(); }
    static float current(const tamb::SmoothValue<float>& v) { return v.getCurrent(); }
};
} // namespace biquad_detail

template <typename V, typename Kind>
class GenericBiquadFilter : public IGenericBiquadFilter {
public:
    static constexpr float maxNormalisedFrequency = 0.458f;
    static constexpr float minNormalisedFrequency = 0.0f;

    // The frequency is limited like setFrequency does, so a filter created at or above
    // 0.458 fs stays stable until its first setFrequency.
    GenericBiquadFilter(float sampleRate, float frequencyHz, float q, float gainDb)
        : fs(sampleRate), n(limit(frequencyHz / sampleRate)), quality(q), gain(gainDb),
          inputGain(biquad_detail::InputGain<V>::make(sampleRate))
    {
    }

    using IGenericBiquadFilter::process;

    void process(ChannelView channel) override { process(channel, channel); }

    void setFrequency(float hz) override
    {
        // A NaN would poison the state for good; the filter keeps its frequency instead.
        if (std::isnan(hz))
            return;
        const float next = limit(hz / fs);
        if (std::fabs(n - next) <= std::fabs(n) * 1e-18f)
            return;
        n = next;
        dirty = true;
    }

    void setQ(float q) override
    {
        quality = q >= 0.0001f ? q : 0.0001f;
        dirty = true;
    }

    void setGain(float gainDb) override
    {
        gain = gainDb;
        dirty = true;
    }

    void setInputGain(float g) override { biquad_detail::InputGain<V>::set(inputGain, g); }

    void process(ChannelView input, ChannelView output) override
    {
        designIfDirty();
        const std::uint64_t frames = std::min(input.frames, output.frames);
        if (frames == 0 || input.data == nullptr || output.data == nullptr)
            return;
        const float* in = input.data;
        float* out = output.data;
        using Gain = biquad_detail::InputGain<V>;
        std::uint64_t i = 0;
        // While the input gain ramps it moves every sample; once it stands, the rest of the
        // block runs with that one value (the same floats getNext would hand out).
        for (; i < frames && Gain::ramping(inputGain); ++i)
            out[i] = step(in[i] * Gain::next(inputGain));
        if (i < frames)
            steadyRun(in + i, out + i, frames - i, Gain::current(inputGain));
    }

    bool getSteadyResponse(BiquadCoefficients& coefficients, float& g) override
    {
        if (biquad_detail::InputGain<V>::ramping(inputGain))
            return false;
        designIfDirty();
        coefficients = c;
        g = biquad_detail::InputGain<V>::current(inputGain);
        return true;
    }

    void reset() override
    {
        z1 = 0.0f;
        z2 = 0.0f;
    }

    // For inspection by owners and tests.
    float getNormalisedFrequency() const { return n; }
    float getQ() const { return quality; }
    float getGain() const { return gain; }
    bool isDirty() const { return dirty; }

private:
    static float limit(float normalised)
    {
        return std::max(std::min(normalised, maxNormalisedFrequency), minNormalisedFrequency);
    }

    void designIfDirty()
    {
        if (dirty) {
            c = Kind::design(n, quality, gain);
            dirty = false;
        }
    }

    // The recursion with the state in locals, so the loop does not store it every sample.
    void steadyRun(const float* in, float* out, std::uint64_t frames, float g)
    {
        const BiquadCoefficients k = c;
        float s1 = z1, s2 = z2;
        for (std::uint64_t i = 0; i < frames; ++i) {
            const float x = in[i] * g;
            const float y = k.b0 * x + s1;
            s1 = k.b1 * x + s2 - k.a1 * y;
            s2 = k.b2 * x - k.a2 * y;
            out[i] = y;
        }
        z1 = s1;
        z2 = s2;
    }

    // Transposed direct form II.
    float step(float x)
    {
        const float y = c.b0 * x + z1;
        z1 = c.b1 * x + z2 - c.a1 * y;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    float fs;
    BiquadCoefficients c;
    float n;
    float quality = 0.707f;
    float z1 = 0.0f, z2 = 0.0f;
    float gain;
    V inputGain;
    bool dirty = true;
};

} // namespace halvox::velk
