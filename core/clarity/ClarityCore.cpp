/*
 * Measures the pair's RMS per bin, turns it into one gain per bin and multiplies both spectra by
 * it in place. Sharing the gains keeps the level ratio between the two channels in the bins below
 * N.
 */
#include "clarity/ClarityCore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace halvox::velk {

ClarityCore::ClarityCore(const float& amount, std::uint64_t n, const IRmsSpectrumFactory& rmsFactory)
    : amount(amount), n(n), rms(n, 0.0f), gains(n + 1)
{
    rmsFactory.create(rmsSpectrum, n);
    if (!rmsSpectrum)
        throw std::runtime_error("clarity: RMS spectrum factory made nothing");
}

void ClarityCore::process(fft::ComplexBufferArray& spectra)
{
    gains.zero();
    rmsSpectrum->compute(spectra, rms);

    const float exponent = -amount;
    for (std::uint64_t k = 0; k < n; ++k) {
        const float g = std::pow(rms[k], exponent);
        // At amount 1 an RMS of 0.5 gives gain 2, while 0.01 gives 100 and is capped; at amount 0
        // the gain is 1.
        gains[k] = std::isinf(g) || g > gainCap ? gainCap : g;
    }

    for (auto& spectrum : spectra.spans()) {
        const std::uint64_t bins = std::min<std::uint64_t>(spectrum.binCount, n + 1);
        for (std::uint64_t k = 0; k < bins; ++k)
            spectrum.data[k] *= gains[k];
    }
}

void ClarityCoreFactory::create(std::unique_ptr<IClarityCore>& out, const float& amount, std::uint64_t n) const
{
    out = std::make_unique<ClarityCore>(amount, n, RmsSpectrumFactory());
}

} // namespace halvox::velk
