#include "fft/FourStepRealFft.h"
#include "fft/AlignedArray.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

using halvox::velk::fft::AlignedArray;
using halvox::velk::fft::Complex;
using halvox::velk::fft::FourStepRealFft;
using halvox::test::noise;

namespace {

// Bin k of the plain DFT of the 2n samples, in double precision.
std::complex<double> dftBin(const std::vector<float>& x, std::uint64_t k)
{
    const std::uint64_t length = x.size();
    std::complex<double> sum = 0.0;
    for (std::uint64_t t = 0; t < length; ++t) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>((k * t) % length) / static_cast<double>(length);
        sum += static_cast<double>(x[t]) * std::polar(1.0, angle);
    }
    return sum;
}

// The split spectrum's bin at flat index i (row-major over rows and columns).
std::complex<double> storedBin(const AlignedArray<float>& split, std::uint64_t i)
{
    const float* block = split.data() + (i / 8) * 16;
    return {block[i % 8], block[8 + i % 8]};
}

} // namespace

class FourStepLengths : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(FourStepLengths, StoresEveryBinOfTheDftAtItsRowAndColumn)
{
    const std::uint64_t n = GetParam();
    const FourStepRealFft fft(n);
    const std::uint64_t length = 2 * n;
    const std::vector<float> x = noise(length, 3);
    AlignedArray<float> time(length), split(2 * fft.bins());
    AlignedArray<Complex> work(fft.bins());
    std::copy(x.begin(), x.end(), time.data());
    fft.forward(time.data(), work.data(), split.data());

    // Row k1, column k2 holds bin k1 + N1 k2; N1 is the number of rows less one, doubled.
    std::uint64_t n2 = 1;
    while (n2 * n2 * 2 <= length)
        n2 *= 2; // the column count: the largest power of two whose square is at most 2n
    if (n2 * n2 > length)
        n2 /= 2;
    const std::uint64_t n1 = length / n2;
    ASSERT_EQ(fft.bins(), (n1 / 2 + 1) * n2);
    double worst = 0.0, peak = 0.0;
    for (std::uint64_t k1 = 0; k1 <= n1 / 2; ++k1)
        for (std::uint64_t k2 = 0; k2 < n2; ++k2) {
            const std::complex<double> expected = dftBin(x, (k1 + n1 * k2) % length);
            worst = std::max(worst, std::abs(storedBin(split, k1 * n2 + k2) - expected));
            peak = std::max(peak, std::abs(expected));
        }
    EXPECT_LT(worst / peak, 2e-6) << "length " << length;
}

TEST_P(FourStepLengths, InverseOfTheForwardIsTheInputTimesTheLength)
{
    const std::uint64_t n = GetParam();
    const FourStepRealFft fft(n);
    const std::vector<float> x = noise(2 * n, 5);
    AlignedArray<float> time(2 * n), split(2 * fft.bins()), back(2 * n);
    AlignedArray<Complex> work(fft.bins());
    std::copy(x.begin(), x.end(), time.data());
    // Step by step, as a convolution spreads them over its blocks.
    for (std::uint64_t s = 0; s < fft.columnSteps(); ++s)
        fft.forwardColumns(s, time.data(), work.data());
    for (std::uint64_t s = 0; s < fft.rowSteps(); ++s)
        fft.forwardRows(s, work.data(), split.data());
    for (std::uint64_t s = 0; s < fft.rowSteps(); ++s)
        fft.inverseRows(s, split.data(), work.data());
    for (std::uint64_t s = 0; s < fft.columnSteps(); ++s)
        fft.inverseColumns(s, work.data(), back.data());
    double worst = 0.0;
    for (std::uint64_t t = 0; t < 2 * n; ++t) {
        EXPECT_EQ(time[t], x[t]) << "the forward keeps its input";
        worst = std::max(worst, std::abs(back[t] / static_cast<double>(2 * n) - x[t]));
    }
    EXPECT_LT(worst, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FourStepLengths, ::testing::Values(32u, 64u, 128u, 256u, 1024u, 4096u));

TEST(FourStepRealFft, RefusesLengthsItCannotCut)
{
    EXPECT_THROW(FourStepRealFft(16), std::invalid_argument);
    EXPECT_THROW(FourStepRealFft(96), std::invalid_argument);
}
