#include "buffers/ComplexBufferArray.h"
#include "fft/RealFft.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

using halvox::velk::fft::AlignedArray;
using halvox::velk::fft::Complex;
using halvox::velk::fft::ComplexBufferArray;
using halvox::velk::fft::Planning;
using halvox::velk::fft::RealFft;
using halvox::test::noise;

namespace {

// The first n + 1 bins of the plain DFT of 2n samples, in double precision.
std::vector<std::complex<double>> directDft(const float* x, std::uint64_t n)
{
    const std::uint64_t length = 2 * n;
    std::vector<std::complex<double>> bins(n + 1);
    for (std::uint64_t k = 0; k <= n; ++k) {
        std::complex<double> sum = 0.0;
        for (std::uint64_t t = 0; t < length; ++t) {
            // The phase repeats every length steps, so reducing k * t first changes nothing but
            // keeps the angle within one turn, where rounding is smaller. With length 8, k = 3 and
            // t = 5, 15 becomes 7.
            const double angle = -2.0 * std::numbers::pi * static_cast<double>((k * t) % length) / static_cast<double>(length);
            sum += static_cast<double>(x[t]) * std::polar(1.0, angle);
        }
        bins[k] = sum;
    }
    return bins;
}

// Largest bin error relative to the largest reference magnitude.
double relativeError(const Complex* bins, const std::vector<std::complex<double>>& reference)
{
    // Dividing by the largest bin rather than bin by bin keeps bins near zero from inflating the
    // error. The reference needs a nonzero bin, or the quotient is 0/0.
    double worst = 0.0, peak = 0.0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
        worst = std::max(worst, std::abs(std::complex<double>(bins[k].real(), bins[k].imag()) - reference[k]));
        peak = std::max(peak, std::abs(reference[k]));
    }
    return worst / peak;
}

} // namespace

class RealFftLengths : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RealFftLengths, ForwardMatchesTheDftWithRealEndBins)
{
    const std::uint64_t n = GetParam();
    RealFft fft(n);
    ASSERT_EQ(fft.getLength(), 2 * n);
    const std::vector<float> x = noise(2 * n, 11);
    AlignedArray<Complex> bins(n + 1);
    fft.forward(x.data(), bins.data());

    EXPECT_LT(relativeError(bins.data(), directDft(x.data(), n)), 1e-5);
    // For real input the factors of bin 0 are all 1 and those of bin n alternate between 1 and -1,
    // so both sums are real. The test asks for an exact zero, not a small one.
    EXPECT_EQ(bins[0].imag(), 0.0f);
    EXPECT_EQ(bins[n].imag(), 0.0f);
}

TEST_P(RealFftLengths, BackwardIsUnscaledInverse)
{
    const std::uint64_t n = GetParam();
    RealFft fft(n);
    const std::vector<float> x = noise(2 * n, 12);
    AlignedArray<Complex> bins(n + 1);
    AlignedArray<float> y(2 * n);
    fft.forward(x.data(), bins.data());
    // Kept for comparison, because backward must leave its input bins untouched.
    const std::vector<Complex> before(bins.data(), bins.data() + n + 1);
    fft.backward(bins.data(), y.data());

    // The tolerance grows with the same factor 2n as the output. For n = 64 a sample of 0.5 comes
    // back as 64, give or take 0.00256.
    for (std::uint64_t t = 0; t < 2 * n; ++t)
        EXPECT_NEAR(y[t], static_cast<float>(2 * n) * x[t], 2e-5 * static_cast<double>(2 * n)) << "sample " << t;
    for (std::uint64_t k = 0; k <= n; ++k)
        EXPECT_EQ(bins[k], before[k]) << "backward changed bin " << k;

    // The destroying variant gives the same samples.
    AlignedArray<float> z(2 * n);
    // Runs last because it may overwrite the bins, which the checks above still need.
    fft.backwardDestroyingInput(bins.data(), z.data());
    for (std::uint64_t t = 0; t < 2 * n; ++t)
        EXPECT_EQ(z[t], y[t]);
}

// Powers of two, the clarity lengths (139 at 48 kHz, 70 at 24 kHz, 278 at 96 kHz) and odd ones.
INSTANTIATE_TEST_SUITE_P(Lengths, RealFftLengths, ::testing::Values(1u, 2u, 3u, 64u, 70u, 128u, 139u, 278u, 512u, 556u));

class RealFftOnArrays : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RealFftOnArrays, SpectraOfAComplexBufferArrayBeyondTheFirstAreTransformed)
{
    // Channel 1 of the array starts N + 1 bins in: only 8-byte aligned for even N, 16-byte
    // aligned but off FFTW's wider SIMD alignment for N = 139. The samples are offset too.
    const std::uint64_t n = GetParam();
    ComplexBufferArray spectra(2, n);
    RealFft fft(n, Planning::Measure);
    // One spare float lets the samples start 4 bytes into the storage.
    std::vector<float> storage(2 * n + 1);
    const std::vector<float> x = noise(2 * n, 13);
    std::copy(x.begin(), x.end(), storage.begin() + 1);

    fft.forward(storage.data() + 1, spectra[1].data);
    // Channel 0 is transformed second, so a write past its n + 1 bins would damage channel 1
    // before that is checked.
    fft.forward(x.data(), spectra[0].data);
    const auto reference = directDft(x.data(), n);
    EXPECT_LT(relativeError(spectra[1].data, reference), 1e-5);
    EXPECT_LT(relativeError(spectra[0].data, reference), 1e-5);

    std::vector<float> back(2 * n + 1);
    fft.backward(spectra[1].data, back.data() + 1);
    for (std::uint64_t t = 0; t < 2 * n; ++t)
        EXPECT_NEAR(back[t + 1] / static_cast<float>(2 * n), x[t], 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RealFftOnArrays, ::testing::Values(128u, 139u, 256u));

TEST(RealFft, MeasuredAndEstimatedPlansAgree)
{
    const std::uint64_t n = 256;
    RealFft estimated(n, Planning::Estimate);
    RealFft measured(n, Planning::Measure);
    const std::vector<float> x = noise(2 * n, 14);
    AlignedArray<Complex> a(n + 1), b(n + 1);
    estimated.forward(x.data(), a.data());
    measured.forward(x.data(), b.data());
    // Both results are held against the DFT and not against each other, since different plans may
    // round differently.
    const auto reference = directDft(x.data(), n);
    EXPECT_LT(relativeError(a.data(), reference), 1e-5);
    EXPECT_LT(relativeError(b.data(), reference), 1e-5);
}

TEST(RealFft, PlansFromManyThreadsAtOnce)
{
    // The planner is shared by the whole process; building transforms concurrently must be safe.
    std::vector<std::thread> threads;
    // Starts at 1.0, far above the limit, so a slot that is never filled fails the test. Threads
    // write separate slots and the values are read after the joins, so no lock is needed.
    std::vector<double> errors(8, 1.0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &errors] {
            // Gives 100, 137, 174 and 211. Threads t and t + 4 share a length and, as 4 is even, a
            // planning mode too, so equal plans are also requested at the same time.
            const std::uint64_t n = 100 + 37 * static_cast<std::uint64_t>(t % 4);
            RealFft fft(n, t % 2 == 0 ? Planning::Estimate : Planning::Measure);
            const std::vector<float> x = noise(2 * n, 20 + static_cast<std::uint32_t>(t));
            AlignedArray<Complex> bins(n + 1);
            fft.forward(x.data(), bins.data());
            errors[static_cast<std::size_t>(t)] = relativeError(bins.data(), directDft(x.data(), n));
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (double e : errors)
        EXPECT_LT(e, 1e-5);
}

TEST(RealFft, RejectsLengthZero)
{
    EXPECT_THROW(RealFft(0), std::invalid_argument);
}

// The clarity stage transforms its lengths on the audio thread. FFTW's plans for lengths
// with a large prime factor (2 x 139 at 48 kHz) allocated buffers on every run.
TEST(RealFft, TransformsAllocateNothingAtAnyLength)
{
    for (const std::uint64_t n : {3u, 64u, 70u, 139u, 278u, 512u, 556u}) {
        RealFft fft(n);
        const std::vector<float> x = noise(2 * n, 15);
        ComplexBufferArray spectra(2, n); // the second spectrum off FFTW's alignment
        AlignedArray<float> y(2 * n);
        std::uint64_t allocations = 0;
        {
            halvox::test::AllocationCounter counter;
            for (int round = 0; round < 2; ++round)
                for (std::uint64_t c = 0; c < 2; ++c) {
                    fft.forward(x.data(), spectra[c].data);
                    fft.backward(spectra[c].data, y.data());
                    fft.backwardDestroyingInput(spectra[c].data, y.data());
                }
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0u) << "N = " << n;
    }
}
