#pragma once

#include "buffers/ComplexBufferArray.h"
#include "buffers/MultichannelBuffer.h"
#include "clarity/ClarityCore.h"
#include "engine/Processors.h"
#include "fft/RealFft.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Clarity on one HRIR pair of N samples: both channels are transformed at length 2N, flattened
// by the clarity core and transformed back. The filtered pair is up to 2N samples long; the
// filter's circular response wraps into the second half of the window and is kept.
class ClarityProcessor : public IInPlaceProcessor {
public:
    // `amount` (the exponent, Clarity / 100) is read at every process; it must outlive this.
    ClarityProcessor(std::uint64_t n, double sampleRate, const float& amount, const IClarityCoreFactory& coreFactory);

    // The buffer holds the pair in the first N samples of channels 0 and 1 and has room for
    // 2N; it receives min(2N, frames) filtered samples per channel, zeros after them.
    void process(MultichannelBuffer& buffer) override;

private:
    std::uint64_t n;
    float scale; // 1 / (2N)
    MultichannelBuffer inputTime;  // 2 x 2N, the second half always zero
    MultichannelBuffer outputTime; // 2 x 2N
    fft::ComplexBufferArray spectra;
    fft::RealFft fft;
    std::unique_ptr<IClarityCore> core;
};

} // namespace halvox::velk
