#pragma once

#include "buffers/ComplexBufferArray.h"

#include <cstdint>

namespace halvox::velk::fft {

struct FourStepPlans;

// Real single-precision transform of length 2N (N a power of two, at least 32), cut into small
// steps so that a large transform can be spread over many audio blocks.
//
// The 2N samples are read as N1 rows of N2 columns (sample n1 * N2 + n2). The forward transform
// first transforms every column (real, length N1; N1 / 2 + 1 bins each) and turns it by its
// twiddle factors, then every row of bins (complex, length N2). Bin k1 + N1 * k2 of the ordinary
// transform ends up at row k1, column k2: the spectrum is stored in that order, which a
// bin-by-bin product does not mind, and the inverse undoes it. Rows 0 ... N1 / 2 are kept, a few
// more bins than the N + 1 of an ordinary real transform (the columns of row 0 and row N1 / 2
// repeat each other's conjugates).
//
// The spectrum is stored split, in the multiply-accumulate's blocks of eight bins
// (MultiplyAccumulate.h); rows are whole blocks. Like RealFft there is no scaling: forward then
// inverse multiplies by 2N. Column steps transform a group of columns, row steps a group of rows;
// the forward runs its column steps before its row steps, the inverse its row steps before its
// column steps. Every array passed in must be 64-byte aligned. Construction plans under the
// process-wide FFTW lock (plans are cached by length); the steps never allocate or lock.
class FourStepRealFft {
public:
    explicit FourStepRealFft(std::uint64_t n);

    std::uint64_t getN() const { return n; }
    // Stored bins of one spectrum (a multiple of 8); a split spectrum holds 2 x bins() floats.
    std::uint64_t bins() const { return rows * columns; }
    std::uint64_t splitBlocks() const { return bins() / 8; }
    std::uint64_t columnSteps() const { return columns / columnsPerStep; }
    std::uint64_t rowSteps() const { return (rows + rowsPerStep - 1) / rowsPerStep; }
    // Transform points one step works through (a measure of its cost).
    std::uint64_t columnStepPoints() const { return columnsPerStep * rowLength(); }
    std::uint64_t rowStepPoints() const { return rowsPerStep * columns; }

    // time: 2N samples; work: bins() complex values of scratch kept between the steps.
    void forwardColumns(std::uint64_t step, const float* time, Complex* work) const;
    // Writes the rows of this step into the split spectrum.
    void forwardRows(std::uint64_t step, Complex* work, float* split) const;
    // Reads the rows of this step from the split spectrum.
    void inverseRows(std::uint64_t step, const float* split, Complex* work) const;
    // Writes the columns of this step into time (2N samples); work is consumed.
    void inverseColumns(std::uint64_t step, Complex* work, float* time) const;

    // Every step in order.
    void forward(const float* time, Complex* work, float* split) const;
    void inverse(const float* split, Complex* work, float* time) const;

private:
    std::uint64_t rowLength() const { return 2 * n / columns; } // N1

    std::uint64_t n;
    std::uint64_t columns;        // N2
    std::uint64_t rows;           // N1 / 2 + 1
    std::uint64_t columnsPerStep; // 8, so every step starts on FFTW's SIMD alignment
    std::uint64_t rowsPerStep;
    const FourStepPlans* plans;
};

} // namespace halvox::velk::fft
