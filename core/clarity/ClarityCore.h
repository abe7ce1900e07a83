#pragma once

#include "buffers/ComplexBufferArray.h"
#include "clarity/RmsSpectrum.h"
#include "fft/AlignedArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// Flattens a pair of spectra: every bin of both is divided by the pair's RMS magnitude raised
// to the amount, so at amount 1 the pair's average magnitude response becomes flat.
class IClarityCore {
public:
    virtual ~IClarityCore() = default;
    // In place, on two spectra of N + 1 bins.
    virtual void process(fft::ComplexBufferArray& spectra) = 0;
};

class IClarityCoreFactory {
public:
    virtual ~IClarityCoreFactory() = default;
    // `amount` (the exponent, normally 0 to 1) is read at every process; it must outlive the core.
    virtual void create(std::unique_ptr<IClarityCore>& out, const float& amount, std::uint64_t n) const = 0;
};

class ClarityCore : public IClarityCore {
public:
    // +25 dB: no bin is raised further, and an empty bin (infinite gain) gets this.
    static constexpr float gainCap = 17.782795f;

    ClarityCore(const float& amount, std::uint64_t n, const IRmsSpectrumFactory& rmsFactory);
    void process(fft::ComplexBufferArray& spectra) override;

private:
    const float& amount;
    std::uint64_t n;
    std::vector<float> rms;
    std::unique_ptr<IRmsSpectrum> rmsSpectrum;
    fft::AlignedArray<float> gains; // N + 1; gain N stays 0, so the Nyquist bin is removed
};

class ClarityCoreFactory : public IClarityCoreFactory {
public:
    void create(std::unique_ptr<IClarityCore>& out, const float& amount, std::uint64_t n) const override;
};

} // namespace halvox::velk
