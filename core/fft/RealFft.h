#pragma once

#include "buffers/ComplexBufferArray.h"
#include "fft/AlignedArray.h"
#include "fft/ChirpDft.h"

#include <cstdint>
#include <memory>

namespace halvox::velk::fft {

// How much time the planner may spend on a length. Measuring takes 100-200 ms the first time
// a length is seen in the process and gives the faster plan; estimating takes about 1 ms.
enum class Planning { Estimate, Measure };

struct PlanPair;

// Real single-precision transform of length 2N, out of place, without scaling:
// forward takes 2N samples to N + 1 interleaved complex bins (bin 0 and bin N are real),
// backward takes the N + 1 bins back to 2N samples multiplied by 2N. Any N >= 1 works: N a
// power of two runs on FFTW's real plans, any other N on a ChirpDft (FFTW's plans for such
// lengths may allocate while they run).
//
// Construction plans (or reuses a cached plan) under one process-wide lock, so it must not run
// on the audio thread; forward and backward never allocate or lock. Input and output may have
// any alignment of at least 4 bytes (spectra after the first of a ComplexBufferArray sit only
// 8 bytes apart from 64), but they must not overlap. One object belongs to one thread at a
// time; different objects of the same length may run concurrently.
class RealFft {
public:
    explicit RealFft(std::uint64_t n, Planning planning = Planning::Estimate);

    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    std::uint64_t getN() const { return n; }
    std::uint64_t getLength() const { return 2 * n; }

    // 2N samples -> N + 1 bins.
    void forward(const float* time, Complex* spectrum) const;

    // N + 1 bins -> 2N samples; the spectrum is left as it was.
    void backward(const Complex* spectrum, float* time);

    // N + 1 bins -> 2N samples; the spectrum is used as work space and holds garbage afterwards.
    // Saves a copy when the caller discards the spectrum anyway.
    void backwardDestroyingInput(Complex* spectrum, float* time) const;

private:
    std::uint64_t n;
    const PlanPair* aligned = nullptr;   // for arrays on FFTW's SIMD alignment (fast codelets)
    const PlanPair* unaligned = nullptr; // for anything else
    AlignedArray<Complex> scratch;
    std::unique_ptr<ChirpDft> chirp; // instead of the plans where 2N is no power of two
};

} // namespace halvox::velk::fft
