#pragma once

#include "buffers/ComplexBufferArray.h"
#include "fft/AlignedArray.h"

#include <cstdint>

namespace halvox::velk::fft {

struct ComplexPlanPair;

// Complex single-precision DFT of any length M with the forward sign and no scaling,
// X[k] = sum over t of x[t] e^(-2 pi i k t / M), computed as a circular convolution with a
// chirp through power-of-two transforms of length L >= 2M - 1 (Bluestein's method). FFTW's own
// plans for a length with other factors may allocate buffers every time they run (its Rader,
// Bluestein and generic solvers); here every array is made by the constructor, which plans
// under the process-wide FFTW lock, and run neither allocates nor locks. One object belongs to
// one thread at a time.
class ChirpDft {
public:
    explicit ChirpDft(std::uint64_t m);

    ChirpDft(const ChirpDft&) = delete;
    ChirpDft& operator=(const ChirpDft&) = delete;

    std::uint64_t getLength() const { return m; }

    // The M input values, to be written before run.
    Complex* input() { return in.data(); }
    // Transforms the input (which it leaves as garbage) into bins 0 .. count - 1 of out
    // (count at most M).
    void run(Complex* out, std::uint64_t count);
    // The same, keeping only the real parts of the bins.
    void runRealParts(float* out, std::uint64_t count);

private:
    // Leaves the convolution with the chirp in `in`.
    void convolve();

    std::uint64_t m;
    std::uint64_t l;
    const ComplexPlanPair* plans; // length L, out of place, for 64-byte-aligned arrays
    AlignedArray<Complex> chirp;  // e^(-i pi t^2 / M), t < M
    AlignedArray<Complex> kernel; // transform of the conjugate chirp laid out circularly, over L
    AlignedArray<Complex> in;     // M values, then zeros up to L
    AlignedArray<Complex> work;
};

} // namespace halvox::velk::fft
