#include "fft/ChirpDft.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

using halvox::velk::fft::ChirpDft;
using halvox::velk::fft::Complex;

namespace {

// The plain forward DFT in double precision.
std::vector<std::complex<double>> directDft(const std::vector<Complex>& x)
{
    const std::uint64_t m = x.size();
    std::vector<std::complex<double>> bins(m);
    for (std::uint64_t k = 0; k < m; ++k)
        for (std::uint64_t t = 0; t < m; ++t) {
            const double angle = -2.0 * std::numbers::pi * static_cast<double>((k * t) % m) / static_cast<double>(m);
            bins[k] += std::complex<double>(x[t].real(), x[t].imag()) * std::polar(1.0, angle);
        }
    return bins;
}

} // namespace

// Lengths of every kind: the smallest, primes (139 is the clarity's at 48 kHz), products with
// a large prime (278, 1112), odd and even composites and a power of two.
TEST(ChirpDft, MatchesTheDftAtEveryLengthAndRunsAgainTheSame)
{
    for (const std::uint64_t m : {1u, 2u, 3u, 5u, 139u, 140u, 278u, 343u, 512u, 1112u}) {
        ChirpDft dft(m);
        ASSERT_EQ(dft.getLength(), m);
        const std::vector<float> re = halvox::test::noise(m, 31), im = halvox::test::noise(m, 32);
        std::vector<Complex> x(m);
        for (std::uint64_t t = 0; t < m; ++t)
            x[t] = Complex(re[t], im[t]);
        const auto reference = directDft(x);
        double peak = 0.0;
        for (const auto& b : reference)
            peak = std::max(peak, std::abs(b));

        std::vector<Complex> bins(m);
        std::vector<float> realParts(m);
        for (int round = 0; round < 2; ++round) { // the second run sees what the first left behind
            std::copy(x.begin(), x.end(), dft.input());
            dft.run(bins.data(), m);
            double worst = 0.0;
            for (std::uint64_t k = 0; k < m; ++k)
                worst = std::max(worst, std::abs(std::complex<double>(bins[k].real(), bins[k].imag()) - reference[k]));
            EXPECT_LT(worst / peak, 1e-5) << "M = " << m << " round " << round;
        }
        std::copy(x.begin(), x.end(), dft.input());
        dft.runRealParts(realParts.data(), m);
        for (std::uint64_t k = 0; k < m; ++k)
            EXPECT_NEAR(realParts[k], reference[k].real(), 1e-5 * peak) << "M = " << m << " bin " << k;
    }
}

TEST(ChirpDft, RunsWithoutAllocating)
{
    ChirpDft dft(278);
    std::vector<Complex> bins(140);
    std::uint64_t allocations = 1;
    {
        halvox::test::AllocationCounter counter;
        for (int i = 0; i < 3; ++i)
            dft.run(bins.data(), bins.size());
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

TEST(ChirpDft, RejectsLengthZero)
{
    EXPECT_THROW(ChirpDft(0), std::invalid_argument);
}
