#pragma once

#include "buffers/ComplexBufferArray.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace halvox::velk {

// The RMS magnitude of a pair of spectra, bin by bin.
class IRmsSpectrum {
public:
    virtual ~IRmsSpectrum() = default;
    // out[k] = sqrt((|L[k]|^2 + |R[k]|^2) / 2) for k = 0 ... N - 1 from spectra 0 and 1, which
    // hold at least N bins; bin N is not computed.
    virtual void compute(const fft::ComplexBufferArray& spectra, std::span<float> out) = 0;
};

class IRmsSpectrumFactory {
public:
    virtual ~IRmsSpectrumFactory() = default;
    virtual void create(std::unique_ptr<IRmsSpectrum>& out, std::uint64_t n) const = 0;
};

class RmsSpectrum : public IRmsSpectrum {
public:
    explicit RmsSpectrum(std::uint64_t n);
    void compute(const fft::ComplexBufferArray& spectra, std::span<float> out) override;

private:
    std::uint64_t n;
    std::vector<float> powerLeft;
    std::vector<float> powerRight;
};

class RmsSpectrumFactory : public IRmsSpectrumFactory {
public:
    void create(std::unique_ptr<IRmsSpectrum>& out, std::uint64_t n) const override;
};

} // namespace halvox::velk
