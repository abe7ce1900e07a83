/*
 * Computes a pair's RMS magnitude in two passes: bin powers go into member arrays first, then the
 * root of their mean goes into the caller's span.
 */
#include "clarity/RmsSpectrum.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

RmsSpectrum::RmsSpectrum(std::uint64_t n) : n(n), powerLeft(n, 0.0f), powerRight(n, 0.0f) {}

void RmsSpectrum::compute(const fft::ComplexBufferArray& spectra, std::span<float> out)
{
    const fft::Complex* left = spectra[0].data;
    const fft::Complex* right = spectra[1].data;
    auto power = [](fft::Complex bin) {
        const double re = bin.real(), im = bin.imag();
        return static_cast<float>(im * im + re * re);
    };
    for (std::uint64_t k = 0; k < n; ++k) {
        powerLeft[k] = power(left[k]);
        powerRight[k] = power(right[k]);
    }
    // A shorter span gets just the bins that fit.
    const std::uint64_t count = std::min<std::uint64_t>(n, out.size());
    // For L = 3 + 4i and R = 0 the powers are 25 and 0, giving sqrt(12.5), about 3.54.
    for (std::uint64_t k = 0; k < count; ++k)
        out[k] = std::sqrt((powerLeft[k] + powerRight[k]) * 0.5f);
}

void RmsSpectrumFactory::create(std::unique_ptr<IRmsSpectrum>& out, std::uint64_t n) const
{
    out = std::make_unique<RmsSpectrum>(n);
}

} // namespace halvox::velk
