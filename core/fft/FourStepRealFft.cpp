#include "fft/FourStepRealFft.h"

#include "fft/AlignedArray.h"
#include "fft/FftwPlanner.h"

#include <fftw3.h>

#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace halvox::velk::fft {

// Everything that depends only on the length; objects of equal length share one instance and only
// read it.
struct FourStepPlans {
    fftwf_plan columnsForward = nullptr;  // columnsPerStep real columns of length N1
    fftwf_plan columnsInverse = nullptr;
    fftwf_plan rowsForward = nullptr;     // rowsPerStep complex rows of length N2, in place
    fftwf_plan rowsInverse = nullptr;
    fftwf_plan lastRowsForward = nullptr; // the last, shorter group of rows
    fftwf_plan lastRowsInverse = nullptr;
    AlignedArray<Complex> twiddles;       // exp(-2 pi i k1 n2 / 2N) at row k1, column n2
};

namespace {

// Columns is a power of two and at least 8, so a row always divides into whole blocks of this
// size.
constexpr std::uint64_t splitBins = 8;

struct Shape {
    std::uint64_t columns, rowLength, rows, columnsPerStep, rowsPerStep;
};

Shape shapeFor(std::uint64_t n)
{
    const std::uint64_t length = 2 * n;
    const int log2Length = std::countr_zero(length);
    // Halving the exponent keeps the two factors close. For n = 64 the length is 128 = 2^7, which
    // gives 8 columns, a row length of 16 and 16 / 2 + 1 = 9 rows.
    const std::uint64_t columns = std::uint64_t{1} << (log2Length / 2); // N2 <= N1
    const std::uint64_t rowLength = length / columns;
    const std::uint64_t rows = rowLength / 2 + 1;
    return {columns, rowLength, rows, std::min<std::uint64_t>(columns, 8), std::min<std::uint64_t>(rows, 8)};
}

fftwf_plan checked(fftwf_plan plan)
{
    if (plan == nullptr)
        throw std::runtime_error("FFT plan could not be created");
    return plan;
}

// Plans are kept for the life of the process, as RealFft keeps its own.
const FourStepPlans& plansFor(std::uint64_t n)
{
    static auto* cache = new std::map<std::uint64_t, FourStepPlans>();
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    if (const auto it = cache->find(n); it != cache->end())
        return it->second;

    const Shape s = shapeFor(n);
    const int rowLength = static_cast<int>(s.rowLength);
    const int columns = static_cast<int>(s.columns);
    const int lastRows = static_cast<int>(s.rows - (s.rows - 1) / s.rowsPerStep * s.rowsPerStep);
    // FFTW_MEASURE overwrites the arrays it plans on; these are 64-byte aligned like every
    // array the steps later run on.
    AlignedArray<float> time(2 * n);
    AlignedArray<Complex> work(s.rows * s.columns);
    auto* bins = reinterpret_cast<fftwf_complex*>(work.data());
    // Measured plans may pick buffered solvers, which allocate on every run; the steps run on
    // the audio thread.
    const unsigned effort = FFTW_MEASURE | FFTW_NO_BUFFERING;

    FourStepPlans plans;
    plans.columnsForward = checked(fftwf_plan_many_dft_r2c(1, &rowLength, static_cast<int>(s.columnsPerStep),
                                                           time.data(), nullptr, columns, 1, bins, nullptr,
                                                           columns, 1, effort | FFTW_PRESERVE_INPUT));
    plans.columnsInverse = checked(fftwf_plan_many_dft_c2r(1, &rowLength, static_cast<int>(s.columnsPerStep), bins,
                                                           nullptr, columns, 1, time.data(), nullptr, columns, 1,
                                                           effort | FFTW_DESTROY_INPUT));
    const auto rowPlan = [&](int howMany, int sign) {
        return checked(
            fftwf_plan_many_dft(1, &columns, howMany, bins, nullptr, 1, columns, bins, nullptr, 1, columns, sign, effort));
    };
    plans.rowsForward = rowPlan(static_cast<int>(s.rowsPerStep), FFTW_FORWARD);
    plans.rowsInverse = rowPlan(static_cast<int>(s.rowsPerStep), FFTW_BACKWARD);
    plans.lastRowsForward = rowPlan(lastRows, FFTW_FORWARD);
    plans.lastRowsInverse = rowPlan(lastRows, FFTW_BACKWARD);

    plans.twiddles = AlignedArray<Complex>(s.rows * s.columns);
    const double step = -2.0 * std::numbers::pi / static_cast<double>(2 * n);
    for (std::uint64_t k1 = 0; k1 < s.rows; ++k1)
        for (std::uint64_t n2 = 0; n2 < s.columns; ++n2) {
            const double angle = step * static_cast<double>(k1 * n2);
            plans.twiddles[k1 * s.columns + n2] = {static_cast<float>(std::cos(angle)),
                                                   static_cast<float>(std::sin(angle))};
        }
    return cache->emplace(n, std::move(plans)).first->second;
}

// a *= w, or a *= conj(w), written out: std::complex's operator* checks for infinities.
inline void turn(Complex& a, const Complex& w)
{
    const float re = a.real() * w.real() - a.imag() * w.imag();
    const float im = a.real() * w.imag() + a.imag() * w.real();
    a = {re, im};
}

// Twiddle factors have magnitude 1, so multiplying by the conjugate undoes turn up to rounding.
inline void turnBack(Complex& a, const Complex& w)
{
    const float re = a.real() * w.real() + a.imag() * w.imag();
    const float im = a.imag() * w.real() - a.real() * w.imag();
    a = {re, im};
}

} // namespace

FourStepRealFft::FourStepRealFft(std::uint64_t length) : n(length)
{
    // Below 32 there would be fewer than 8 columns: n = 16 gives a length of 32 and only 4, which
    // breaks both the column groups and the split blocks of eight.
    if (n < 32 || !std::has_single_bit(n) || n > (std::uint64_t{1} << 24))
        throw std::invalid_argument("four-step FFT length must be a power of two from 32");
    const Shape s = shapeFor(n);
    columns = s.columns;
    rows = s.rows;
    columnsPerStep = s.columnsPerStep;
    rowsPerStep = s.rowsPerStep;
    // The first object of a length pays for FFTW's trial runs while holding the planner lock;
    // later ones only look the plans up.
    plans = &plansFor(n);
}

void FourStepRealFft::forwardColumns(std::uint64_t step, const float* time, Complex* work) const
{
    // The plan runs on other arrays than it was made for, so alignment must match. Eight columns
    // shift time by 32 bytes and work by 64.
    const std::uint64_t first = step * columnsPerStep;
    fftwf_execute_dft_r2c(plans->columnsForward, const_cast<float*>(time + first),
                          reinterpret_cast<fftwf_complex*>(work + first));
    const Complex* w = plans->twiddles.data();
    for (std::uint64_t k1 = 1; k1 < rows; ++k1) // row 0 turns by 1
        for (std::uint64_t c = first; c < first + columnsPerStep; ++c)
            turn(work[k1 * columns + c], w[k1 * columns + c]);
}

void FourStepRealFft::forwardRows(std::uint64_t step, Complex* work, float* split) const
{
    const std::uint64_t first = step * rowsPerStep;
    const std::uint64_t end = std::min(rows, first + rowsPerStep);
    // A plan has a fixed number of rows, so the shorter last group needs its own; the full plan
    // would run past the end of work.
    const fftwf_plan plan = end - first == rowsPerStep ? plans->rowsForward : plans->lastRowsForward;
    Complex* row = work + first * columns;
    fftwf_execute_dft(plan, reinterpret_cast<fftwf_complex*>(row), reinterpret_cast<fftwf_complex*>(row));
    const std::uint64_t count = (end - first) * columns;
    float* out = split + first * columns * 2;
    for (std::uint64_t b = 0; b < count; b += splitBins, out += 2 * splitBins)
        for (std::uint64_t j = 0; j < splitBins; ++j) {
            // Eight real parts are followed by their eight imaginary parts. Bin 11 of this group
            // has b = 8 and j = 3, so its parts land at floats 19 and 27 from the group's start.
            out[j] = row[b + j].real();
            out[splitBins + j] = row[b + j].imag();
        }
}

void FourStepRealFft::inverseRows(std::uint64_t step, const float* split, Complex* work) const
{
    const std::uint64_t first = step * rowsPerStep;
    const std::uint64_t end = std::min(rows, first + rowsPerStep);
    const fftwf_plan plan = end - first == rowsPerStep ? plans->rowsInverse : plans->lastRowsInverse;
    Complex* row = work + first * columns;
    const std::uint64_t count = (end - first) * columns;
    const float* in = split + first * columns * 2;
    for (std::uint64_t b = 0; b < count; b += splitBins, in += 2 * splitBins)
        for (std::uint64_t j = 0; j < splitBins; ++j)
            row[b + j] = {in[j], in[splitBins + j]};
    fftwf_execute_dft(plan, reinterpret_cast<fftwf_complex*>(row), reinterpret_cast<fftwf_complex*>(row));
    const Complex* w = plans->twiddles.data() + first * columns;
    // The turn comes after the row transform here, mirroring the forward order, and must be done
    // before inverseColumns mixes the rows.
    for (std::uint64_t i = first == 0 ? columns : 0; i < count; ++i) // row 0 turns by 1
        turnBack(row[i], w[i]);
}

void FourStepRealFft::inverseColumns(std::uint64_t step, Complex* work, float* time) const
{
    const std::uint64_t first = step * columnsPerStep;
    // The inverse plan may overwrite its input, so work must be refilled by inverseRows before
    // these columns can be transformed again.
    fftwf_execute_dft_c2r(plans->columnsInverse, reinterpret_cast<fftwf_complex*>(work + first), time + first);
}

void FourStepRealFft::forward(const float* time, Complex* work, float* split) const
{
    // Each row takes one bin from every column, so no row step may run until all column steps are
    // done.
    for (std::uint64_t s = 0; s < columnSteps(); ++s)
        forwardColumns(s, time, work);
    for (std::uint64_t s = 0; s < rowSteps(); ++s)
        forwardRows(s, work, split);
}

void FourStepRealFft::inverse(const float* split, Complex* work, float* time) const
{
    // Each column needs its bins from all rows, so the row steps must finish first.
    for (std::uint64_t s = 0; s < rowSteps(); ++s)
        inverseRows(s, split, work);
    for (std::uint64_t s = 0; s < columnSteps(); ++s)
        inverseColumns(s, work, time);
}

} // namespace halvox::velk::fft
