#include "fft/ChirpDft.h"

#include "fft/FftwPlanner.h"

#include <fftw3.h>

#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace halvox::velk::fft {

struct ComplexPlanPair {
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
};

namespace {

fftwf_complex* asFftw(Complex* p) { return reinterpret_cast<fftwf_complex*>(p); }

// Plans by length, kept for the life of the process like those of RealFft. They are made on
// 64-byte-aligned arrays and run on the arrays of each object, which are aligned alike.
const ComplexPlanPair& plansFor(std::uint64_t l)
{
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    static auto* cache = new std::map<std::uint64_t, ComplexPlanPair>();
    if (auto it = cache->find(l); it != cache->end())
        return it->second;
    AlignedArray<Complex> a(l), b(l);
    auto* x = asFftw(a.data());
    auto* y = asFftw(b.data());
    const int length = static_cast<int>(l);
    ComplexPlanPair pair;
    pair.forward = fftwf_plan_dft_1d(length, x, y, FFTW_FORWARD, FFTW_ESTIMATE);
    pair.backward = fftwf_plan_dft_1d(length, x, y, FFTW_BACKWARD, FFTW_ESTIMATE);
    requireBothPlans(pair.forward, pair.backward);
    return cache->emplace(l, pair).first->second;
}

// e^(sign i pi t^2 / M), with t^2 taken modulo 2M so that the angle stays exact for large t.
std::complex<double> chirpAt(std::uint64_t t, std::uint64_t m, double sign)
{
    const std::uint64_t r = (t * t) % (2 * m);
    return std::polar(1.0, sign * std::numbers::pi * static_cast<double>(r) / static_cast<double>(m));
}

} // namespace

ChirpDft::ChirpDft(std::uint64_t length) : m(length), l(1)
{
    if (m == 0 || m > static_cast<std::uint64_t>(INT_MAX / 4))
        throw std::invalid_argument("DFT length out of range");
    while (l < 2 * m - 1)
        l *= 2;
    plans = &plansFor(l);
    chirp = AlignedArray<Complex>(m);
    kernel = AlignedArray<Complex>(l);
    in = AlignedArray<Complex>(l);
    work = AlignedArray<Complex>(l);

    for (std::uint64_t t = 0; t < m; ++t)
        chirp[t] = Complex(chirpAt(t, m, -1.0));
    // The conjugate chirp at offsets -(M - 1) .. M - 1, circularly, scaled by 1 / L for the
    // unscaled inverse transform of run.
    const double scale = 1.0 / static_cast<double>(l);
    for (std::uint64_t t = 0; t < m; ++t) {
        const Complex value(chirpAt(t, m, 1.0) * scale);
        in[t] = value;
        if (t > 0)
            in[l - t] = value;
    }
    fftwf_execute_dft(plans->forward, asFftw(in.data()), asFftw(kernel.data()));
    in.zero();
}

void ChirpDft::convolve()
{
    // x[t] e^(-i pi t^2 / M), zero beyond M (the inverse below left other values there).
    for (std::uint64_t t = 0; t < m; ++t)
        in[t] *= chirp[t];
    for (std::uint64_t t = m; t < l; ++t)
        in[t] = Complex(0.0f, 0.0f);
    fftwf_execute_dft(plans->forward, asFftw(in.data()), asFftw(work.data()));
    for (std::uint64_t k = 0; k < l; ++k)
        work[k] *= kernel[k];
    fftwf_execute_dft(plans->backward, asFftw(work.data()), asFftw(in.data()));
}

// X[k] = e^(-i pi k^2 / M) times the convolution at k.
void ChirpDft::run(Complex* out, std::uint64_t count)
{
    convolve();
    const std::uint64_t bins = count < m ? count : m;
    for (std::uint64_t k = 0; k < bins; ++k)
        out[k] = in[k] * chirp[k];
}

void ChirpDft::runRealParts(float* out, std::uint64_t count)
{
    convolve();
    const std::uint64_t bins = count < m ? count : m;
    for (std::uint64_t k = 0; k < bins; ++k)
        out[k] = in[k].real() * chirp[k].real() - in[k].imag() * chirp[k].imag();
}

} // namespace halvox::velk::fft
