#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace halvox::velk::testing {

// The impulse response of a channel processor, measured by running it on an impulse.
inline std::vector<float> impulseResponse(IChannelProcessor& processor, std::size_t length)
{
    std::vector<float> samples(length, 0.0f);
    samples[0] = 1.0f;
    processor.process(ChannelView{samples.data(), samples.size()});
    return samples;
}

// |H(f)| of a measured impulse response at f Hz, by a direct DFT in double precision.
inline double magnitudeAt(const std::vector<float>& ir, double frequency, double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    std::complex<double> sum = 0.0;
    for (std::size_t k = 0; k < ir.size(); ++k)
        sum += static_cast<double>(ir[k]) * std::polar(1.0, -w * static_cast<double>(k));
    return std::abs(sum);
}

inline double dB(double magnitude) { return 20.0 * std::log10(magnitude); }

inline double magnitudeDbAt(const std::vector<float>& ir, double frequency, double sampleRate)
{
    return dB(magnitudeAt(ir, frequency, sampleRate));
}

// count frequencies spaced evenly on a log scale from lo to hi.
inline std::vector<double> logFrequencies(double lo, double hi, int count)
{
    std::vector<double> f;
    for (int i = 0; i < count; ++i)
        f.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / (count - 1)));
    return f;
}

} // namespace halvox::velk::testing
