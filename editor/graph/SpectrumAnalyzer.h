#pragma once

#include "buffers/ComplexBufferArray.h"
#include "buffers/MultichannelBuffer.h"
#include "fft/RealFft.h"

#include <cstdint>
#include <vector>

namespace halvox {

// Magnitude spectra of the two ears of a response: the first N samples of each channel,
// zero-padded to 2N, transformed without window or scaling.
class SpectrumAnalyzer {
public:
    // n 0 counts as 2. The values reach from bin 0 up to the last bin at or below
    // highestFrequency (and never past bin N), each bin at k * sampleRate / 2N.
    SpectrumAnalyzer(std::uint64_t n, double sampleRate, double highestFrequency);

    // Transforms channels 0 and 1 of buffer (missing samples count as zero).
    void forward(const velk::MultichannelBuffer& buffer);

    // 20 log10(0.5 |X[k]|) for the consecutive bins k = 0 ... getValueCount() - 1 of one
    // channel's spectrum; the storage is reused by the next call.
    const std::vector<float>& magnitudesDb(std::size_t channel);

    // The two spectra of the last forward, N + 1 bins each; callers may reshape them in place.
    velk::fft::ComplexBufferArray& getSpectra() { return spectra; }

    std::uint64_t getN() const { return n; }
    double getBinSpacing() const { return binSpacing; }
    std::size_t getValueCount() const { return values.size(); }

private:
    std::uint64_t n;
    double binSpacing;
    velk::fft::ComplexBufferArray spectra;
    velk::MultichannelBuffer time;
    velk::fft::RealFft fft;
    std::vector<float> values;
};

} // namespace halvox
