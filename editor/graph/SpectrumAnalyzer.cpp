/*
 * Turns a two-channel response into dB values per frequency bin. forward pads and transforms both
 * channels into the stored spectra, and magnitudesDb reads them afterwards, so a caller can alter
 * the spectra between the two calls.
 */
#include "editor/graph/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace halvox {

namespace {
constexpr std::size_t channelCount = 2;
// An empty bin reads as a very low level instead of minus infinity.
constexpr float smallestMagnitude = 1.0e-20f;

std::size_t valuesUpTo(std::uint64_t n, double spacing, double highestFrequency)
{
    // With n 256 at 48000 Hz the spacing is 93.75, so a limit of 20000 gives 213.3, last bin 213
    // and 214 values with bin 0. The small addend keeps a quotient that rounds to just under a
    // whole number from losing its bin.
    const double last = std::floor(highestFrequency / spacing + 1.0e-9);
    const auto bins = static_cast<std::uint64_t>(std::max(0.0, last));
    return static_cast<std::size_t>(std::min(bins, n) + 1);
}
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(std::uint64_t size, double sampleRate, double highestFrequency)
    : n(size == 0 ? 2 : size),
      binSpacing(sampleRate / static_cast<double>(2 * n)),
      spectra(channelCount, n),
      time(channelCount, 2 * n),
      fft(n),
      values(valuesUpTo(n, binSpacing, highestFrequency), 0.0f)
{
}

void SpectrumAnalyzer::forward(const velk::MultichannelBuffer& buffer)
{
    for (std::size_t c = 0; c < channelCount; ++c) {
        velk::fft::ComplexBuffer& spectrum = spectra[c];
        std::fill(spectrum.data, spectrum.data + spectrum.binCount, velk::fft::Complex{});
        float* samples = time.getChannel(c);
        const std::uint64_t copied =
            c < buffer.getNumChannels() ? std::min<std::uint64_t>(n, buffer.getNumFrames()) : 0;
        if (copied > 0)
            std::copy(buffer.getChannel(c), buffer.getChannel(c) + copied, samples);
        // The time buffer is reused, so this also clears what a longer response left behind.
        std::fill(samples + copied, samples + 2 * n, 0.0f);
        fft.forward(samples, spectrum.data);
    }
}

const std::vector<float>& SpectrumAnalyzer::magnitudesDb(std::size_t channel)
{
    // A channel past the last one reads the last one.
    const velk::fft::Complex* bins = spectra[std::min(channel, channelCount - 1)].data;
    // A magnitude of 2 reads as 0 dB, an empty bin as -400 dB.
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = 20.0f * std::log10(std::max(0.5f * std::abs(bins[k]), smallestMagnitude));
    return values;
}

} // namespace halvox
