#include "fft/RealFft.h"

#include "fft/FftwPlanner.h"

#include <fftw3.h>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace halvox::velk::fft {

struct PlanPair {
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
};

namespace {

struct PlanKey {
    std::uint64_t n;
    bool aligned;
    bool measured;
    bool operator<(const PlanKey& o) const
    {
        return std::tie(n, aligned, measured) < std::tie(o.n, o.aligned, o.measured);
    }
};

// Plans are kept for the life of the process: engines are rebuilt often with the same block
// size, and a plan may still be executed by objects destroyed during static destruction.
std::map<PlanKey, PlanPair>& planCache()
{
    static auto* cache = new std::map<PlanKey, PlanPair>();
    return *cache;
}

const PlanPair* planFor(std::uint64_t n, Planning planning, bool aligned)
{
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    auto& cache = planCache();

    // A measured plan is at least as good as an estimated one, so it serves both requests.
    if (auto it = cache.find({n, aligned, true}); it != cache.end())
        return &it->second;
    const bool measure = planning == Planning::Measure;
    if (!measure)
        if (auto it = cache.find({n, aligned, false}); it != cache.end())
            return &it->second;

    // FFTW_MEASURE overwrites the arrays it plans on, so plan on arrays of our own. They are
    // 64-byte aligned, which is what an aligned plan expects of the arrays it later runs on.
    AlignedArray<float> time(2 * n);
    AlignedArray<Complex> spectrum(n + 1);
    auto* bins = reinterpret_cast<fftwf_complex*>(spectrum.data());
    // Buffered solvers allocate their buffers on every run, which the audio thread must not.
    const unsigned effort = (measure ? FFTW_MEASURE : FFTW_ESTIMATE) | FFTW_NO_BUFFERING;
    const unsigned alignment = aligned ? 0u : FFTW_UNALIGNED;
    const int length = static_cast<int>(2 * n);

    PlanPair pair;
    pair.forward = fftwf_plan_dft_r2c_1d(length, time.data(), bins, effort | alignment | FFTW_PRESERVE_INPUT);
    pair.backward = fftwf_plan_dft_c2r_1d(length, bins, time.data(), effort | alignment | FFTW_DESTROY_INPUT);
    requireBothPlans(pair.forward, pair.backward);
    return &cache.emplace(PlanKey{n, aligned, measure}, pair).first->second;
}

bool onSimdAlignment(const void* p)
{
    return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0;
}

} // namespace

std::mutex& fftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

void requireBothPlans(fftwf_plan forward, fftwf_plan backward)
{
    if (forward != nullptr && backward != nullptr)
        return;
    if (forward != nullptr)
        fftwf_destroy_plan(forward);
    if (backward != nullptr)
        fftwf_destroy_plan(backward);
    throw std::runtime_error("FFT plan could not be created");
}

RealFft::RealFft(std::uint64_t n, Planning planning) : n(n)
{
    if (n == 0 || n > static_cast<std::uint64_t>(INT_MAX / 2))
        throw std::invalid_argument("FFT length out of range");
    scratch = AlignedArray<Complex>(n + 1);
    if ((n & (n - 1)) != 0) {
        // FFTW's solvers for large prime factors (the clarity's 2 x 139) allocate buffers every
        // time they run.
        chirp = std::make_unique<ChirpDft>(2 * n);
        return;
    }
    aligned = planFor(n, planning, true);
    // The fallback for unaligned arrays only serves small or rare transforms.
    unaligned = planFor(n, Planning::Estimate, false);
}

void RealFft::forward(const float* time, Complex* spectrum) const
{
    if (chirp) {
        Complex* in = chirp->input();
        for (std::uint64_t t = 0; t < 2 * n; ++t)
            in[t] = Complex(time[t], 0.0f);
        chirp->run(spectrum, n + 1);
        // The end bins of a real signal are real.
        spectrum[0].imag(0.0f);
        spectrum[n].imag(0.0f);
        return;
    }
    const PlanPair* plans = onSimdAlignment(time) && onSimdAlignment(spectrum) ? aligned : unaligned;
    fftwf_execute_dft_r2c(plans->forward, const_cast<float*>(time), reinterpret_cast<fftwf_complex*>(spectrum));
}

void RealFft::backward(const Complex* spectrum, float* time)
{
    // The complex-to-real transform overwrites its input; work on a copy.
    std::memcpy(static_cast<void*>(scratch.data()), spectrum, (n + 1) * sizeof(Complex));
    backwardDestroyingInput(scratch.data(), time);
}

void RealFft::backwardDestroyingInput(Complex* spectrum, float* time) const
{
    if (chirp) {
        // The unscaled inverse of a real signal's bins is the real part of the forward
        // transform of their conjugates, the whole conjugate-symmetric spectrum of 2N bins. As
        // in FFTW, the imaginary parts of the end bins are not read.
        Complex* in = chirp->input();
        in[0] = Complex(spectrum[0].real(), 0.0f);
        in[n] = Complex(spectrum[n].real(), 0.0f);
        for (std::uint64_t k = 1; k < n; ++k) {
            in[k] = std::conj(spectrum[k]);
            in[2 * n - k] = spectrum[k];
        }
        chirp->runRealParts(time, 2 * n);
        return;
    }
    const PlanPair* plans = onSimdAlignment(spectrum) && onSimdAlignment(time) ? aligned : unaligned;
    fftwf_execute_dft_c2r(plans->backward, reinterpret_cast<fftwf_complex*>(spectrum), time);
}

} // namespace halvox::velk::fft
