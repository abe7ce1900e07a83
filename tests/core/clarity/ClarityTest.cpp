/*
 * Covers the spectral flattening of a stereo pair at three levels. The RMS stage measures the
 * common magnitude of both channels in each bin, the core turns it into a gain of rms to the power
 * of minus amount with a cap, and the processor transforms the pair, applies the core and
 * transforms it back. Core tests replace the RMS stage with fixed values, so a gain can be read
 * directly from the bins. Processor tests compare against a slow double precision DFT that shares
 * no code with the implementation.
 */
#include "buffers/ComplexBufferArray.h"
#include "buffers/MultichannelBuffer.h"
#include "clarity/ClarityCore.h"
#include "clarity/ClarityProcessor.h"
#include "clarity/RmsSpectrum.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace halvox::velk;
using fft::Complex;
using fft::ComplexBufferArray;

namespace {

// Hands the core fixed RMS values, so that its gains can be read off unit bins.
class FixedRms : public IRmsSpectrum {
public:
    // Give it a value for each bin the core asks for: compute leaves entries past the end of this
    // list unwritten.
    explicit FixedRms(std::vector<float> values) : values(std::move(values)) {}
    void compute(const ComplexBufferArray&, std::span<float> out) override
    {
        for (std::size_t k = 0; k < out.size() && k < values.size(); ++k)
            out[k] = values[k];
    }

private:
    std::vector<float> values;
};

// The core builds its RMS stage through a factory, and this is where the fixed values get in. Each
// created object receives its own copy, and the requested length is ignored.
class FixedRmsFactory : public IRmsSpectrumFactory {
public:
    explicit FixedRmsFactory(std::vector<float> values) : values(std::move(values)) {}
    void create(std::unique_ptr<IRmsSpectrum>& out, std::uint64_t) const override
    {
        out = std::make_unique<FixedRms>(values);
    }

private:
    std::vector<float> values;
};

// The first n + 1 bins of the DFT of 2n samples, in double precision.
std::vector<std::complex<double>> directDft(const float* x, std::uint64_t n)
{
    // Each bin sums all 2n samples, so the cost grows with the square of n; that is fine for the
    // few hundred samples used here. The input must hold 2n samples, padded by the caller if need
    // be.
    const std::uint64_t length = 2 * n;
    std::vector<std::complex<double>> bins(n + 1);
    for (std::uint64_t k = 0; k <= n; ++k) {
        std::complex<double> sum = 0.0;
        // The product k * t is reduced modulo the length while it is still an integer. The phase
        // then stays within one turn and loses no precision for large k and t.
        for (std::uint64_t t = 0; t < length; ++t)
            sum += static_cast<double>(x[t]) *
                   std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((k * t) % length) / static_cast<double>(length));
        bins[k] = sum;
    }
    return bins;
}

// Makes n samples of noise that fade by a factor of e every 30 samples, the shape of a short
// impulse response. The fixed seed makes the pair the same on each run.
MultichannelBuffer randomPair(std::uint64_t n, std::uint64_t frames, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    MultichannelBuffer buffer(2, frames);
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::uint64_t i = 0; i < frames; ++i)
            // Whatever lies after the pair must not matter.
            buffer.getChannel(c)[i] = i < n ? uniform(rng) * std::exp(-static_cast<float>(i) / 30.0f) : 7.0f;
    return buffer;
}

// The reference for the RMS stage: the root of the mean of both channels' squared magnitudes, in
// double precision.
double rmsOf(const std::complex<double>& l, const std::complex<double>& r)
{
    return std::sqrt((std::norm(l) + std::norm(r)) * 0.5);
}

} // namespace

TEST(RmsSpectrum, RootMeanSquareOfBothChannelsWithoutTheLastBin)
{
    const std::uint64_t n = 5;
    ComplexBufferArray spectra(2, n);
    // Bin 0 has squared magnitudes 25 and 0, so its RMS is sqrt(12.5); bin 3 has 4 and 4, which
    // gives 2. The 9s in the last bin would show up if that bin were included.
    const Complex left[] = {{3, 4}, {0, 0}, {1, 0}, {0, -2}, {0.5f, 0.5f}, {9, 9}};
    const Complex right[] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {-0.5f, 0.5f}, {9, 9}};
    for (std::uint64_t k = 0; k <= n; ++k) {
        spectra[0].data[k] = left[k];
        spectra[1].data[k] = right[k];
    }
    RmsSpectrum rms(n);
    // Prefilled with -1, a value no RMS can take, so that an untouched entry can be told from a
    // computed zero.
    std::vector<float> out(n + 1, -1.0f);
    rms.compute(spectra, out);
    EXPECT_FLOAT_EQ(out[0], std::sqrt(12.5f));
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);
    EXPECT_FLOAT_EQ(out[4], std::sqrt(0.5f));
    EXPECT_EQ(out[5], -1.0f) << "bin N is not computed";
}

TEST(ClarityCore, CapIsPlus25Decibels)
{
    // A near-silent bin asks for +60 dB; what the core applies is the cap.
    const std::uint64_t n = 70;
    const float amount = 1.0f; // the core reads the amount through a reference: keep it alive
    // RMS 0.001 at amount 1 asks for a gain of 1000. The cap of 25 dB is 10^(25 / 20) = 10^1.25,
    // about 17.78.
    ClarityCore core(amount, n, FixedRmsFactory(std::vector<float>(n, 0.001f)));
    ComplexBufferArray spectra(2, n);
    for (std::uint64_t ch = 0; ch < 2; ++ch)
        for (std::uint64_t k = 0; k <= n; ++k)
            spectra[ch].data[k] = {1.0f, 0.0f};
    core.process(spectra);
    for (std::uint64_t ch = 0; ch < 2; ++ch)
        for (std::uint64_t k = 0; k < n; ++k)
            ASSERT_FLOAT_EQ(spectra[ch].data[k].real(), static_cast<float>(std::pow(10.0, 1.25)))
                << "channel " << ch << " bin " << k;
}

// One row of the gain table: for this amount and this RMS in each bin, the core must multiply by
// this gain.
struct GainCase {
    float amount;
    float rms;
    float gain;
};

class ClarityCoreGains : public ::testing::TestWithParam<GainCase> {};

TEST_P(ClarityCoreGains, GainIsRmsToTheMinusAmountCappedAndTheLastBinIsRemoved)
{
    const GainCase c = GetParam();
    for (std::uint64_t n : {70u, 139u, 556u}) {
        const float amount = c.amount;
        ClarityCore core(amount, n, FixedRmsFactory(std::vector<float>(n, c.rms)));
        ComplexBufferArray spectra(2, n);
        // Real and imaginary parts are both nonzero and unequal, so a gain applied to just one of
        // them, or a swap, would be seen.
        for (std::uint64_t ch = 0; ch < 2; ++ch)
            for (std::uint64_t k = 0; k <= n; ++k)
                spectra[ch].data[k] = {1.0f, -0.5f};
        core.process(spectra);
        for (std::uint64_t ch = 0; ch < 2; ++ch) {
            for (std::uint64_t k = 0; k < n; ++k) {
                ASSERT_FLOAT_EQ(spectra[ch].data[k].real(), c.gain) << "n " << n << " bin " << k;
                ASSERT_FLOAT_EQ(spectra[ch].data[k].imag(), -0.5f * c.gain) << "n " << n << " bin " << k;
            }
            // The last bin is cleared and not scaled, and this holds for amount 0 as well.
            EXPECT_EQ(spectra[ch].data[n], Complex(0.0f, 0.0f)) << "n " << n;
        }
    }
}

// The uncapped rows follow from rms^-amount: 4^-0.5 = 0.5 and 0.25^-0.5 = 2. For an empty bin the
// power has no finite value unless the amount is 0, where it is 1, so the cap has to catch that
// case.
INSTANTIATE_TEST_SUITE_P(Cases, ClarityCoreGains,
                         ::testing::Values(GainCase{1.0f, 0.5f, 2.0f},                       // flattens
                                           GainCase{1.0f, 0.01f, ClarityCore::gainCap},      // 100, capped
                                           GainCase{0.5f, 0.0f, ClarityCore::gainCap},       // empty bin
                                           GainCase{1.0f, 0.0f, ClarityCore::gainCap},       // empty bin
                                           GainCase{0.5f, 4.0f, 0.5f},                       // loud bins go down
                                           GainCase{0.5f, 0.25f, 2.0f},                      // half the way
                                           GainCase{0.0f, 0.01f, 1.0f},                      // amount 0: unity
                                           GainCase{0.0f, 0.0f, 1.0f},                       // even for silence
                                           GainCase{1.0f, 1.0f / 17.0f, 17.0f}));            // just below the cap

TEST(ClarityCore, AllZeroBinStaysZeroAndTheAmountIsReadLive)
{
    const std::uint64_t n = 139;
    float amount = 0.0f;
    std::unique_ptr<IClarityCore> core;
    ClarityCoreFactory().create(core, amount, n);

    ComplexBufferArray spectra(2, n);
    // Processing works in place, so the spectra must be refilled before the second pass. Bin 7 is
    // silent in both channels; elsewhere the channels hold 0.5 on different axes, giving an RMS of
    // sqrt((0.25 + 0.25) / 2) = 0.5.
    auto fill = [&] {
        for (std::uint64_t k = 0; k <= n; ++k) {
            spectra[0].data[k] = k == 7 ? Complex(0.0f, 0.0f) : Complex(0.5f, 0.0f);
            spectra[1].data[k] = k == 7 ? Complex(0.0f, 0.0f) : Complex(0.0f, 0.5f);
        }
    };
    fill();
    core->process(spectra);
    EXPECT_FLOAT_EQ(spectra[0].data[3].real(), 0.5f);

    // Changes the variable the core was created with, without telling the core; the next pass must
    // pick it up.
    amount = 1.0f;
    fill();
    core->process(spectra);
    // RMS 0.5 in every bin: gain 2.
    EXPECT_FLOAT_EQ(spectra[0].data[3].real(), 1.0f);
    EXPECT_FLOAT_EQ(spectra[1].data[3].imag(), 1.0f);
    // The silent bin gets a finite capped gain, so the product stays zero. An infinite gain times
    // zero would be NaN.
    EXPECT_EQ(spectra[0].data[7], Complex(0.0f, 0.0f));
    EXPECT_EQ(spectra[1].data[7], Complex(0.0f, 0.0f));
    for (std::uint64_t k = 0; k <= n; ++k)
        ASSERT_TRUE(std::isfinite(spectra[0].data[k].real()) && std::isfinite(spectra[1].data[k].imag()));
}

class ClarityProcessorLengths : public ::testing::TestWithParam<std::uint64_t> {};

// The filtered pair is 2N samples of the circular result, so its 2N-point spectrum is the
// flattened input spectrum itself: the RMS magnitude goes to rms^(1 - amount).
TEST_P(ClarityProcessorLengths, FlattensThePairsRmsMagnitude)
{
    const std::uint64_t n = GetParam();
    for (float exponent : {1.0f, 0.5f}) {
        // 22 frames more than the filtered pair needs, to check that the rest is cleared;
        // randomPair has put 7s there.
        MultichannelBuffer buffer = randomPair(n, 2 * n + 22, 31);
        // The input is copied before processing overwrites it, and zeros replace the filler after
        // sample n, because the processor must treat the pair as n samples long.
        std::vector<float> left(buffer.getChannel(0), buffer.getChannel(0) + n), right(buffer.getChannel(1), buffer.getChannel(1) + n);
        left.resize(2 * n, 0.0f);
        right.resize(2 * n, 0.0f);
        const auto inL = directDft(left.data(), n), inR = directDft(right.data(), n);

        float amount = exponent;
        ClarityProcessor clarity(n, 48000.0, amount, ClarityCoreFactory());
        clarity.process(buffer);

        const auto outL = directDft(buffer.getChannel(0), n), outR = directDft(buffer.getChannel(1), n);
        for (std::uint64_t k = 0; k < n; ++k) {
            // This formula leaves out the cap, so it holds while no bin needs more than about
            // 17.78. At amount 1 that means an RMS above roughly 0.056 in each bin; another seed
            // or a faster fade may break the test without any change to the processor.
            const double expected = std::pow(rmsOf(inL[k], inR[k]), 1.0 - exponent);
            ASSERT_NEAR(rmsOf(outL[k], outR[k]), expected, 2e-4 * expected) << "n " << n << " bin " << k;
            // Both channels get the same real gain: the phase of each is kept.
            ASSERT_NEAR(std::arg(outL[k] / inL[k]), 0.0, 1e-3) << "bin " << k;
        }
        // Removing the last bin leaves the output without any component at half the sample rate.
        EXPECT_NEAR(std::abs(outL[n]), 0.0, 1e-4);
        for (std::uint64_t i = 2 * n; i < buffer.getNumFrames(); ++i) {
            ASSERT_EQ(buffer.getChannel(0)[i], 0.0f);
            ASSERT_EQ(buffer.getChannel(1)[i], 0.0f);
        }
    }
}

TEST_P(ClarityProcessorLengths, AmountZeroOnlyRemovesTheNyquistBin)
{
    const std::uint64_t n = GetParam();
    MultichannelBuffer buffer = randomPair(n, 2 * n, 32);
    std::vector<float> left(buffer.getChannel(0), buffer.getChannel(0) + n);
    left.resize(2 * n, 0.0f);
    const auto in = directDft(left.data(), n);

    const float amount = 0.0f;
    ClarityProcessor clarity(n, 44100.0, amount, ClarityCoreFactory());
    clarity.process(buffer);

    const auto out = directDft(buffer.getChannel(0), n);
    // With unity gain the other bins pass unchanged, in phase as well as magnitude, since the
    // complex difference is measured.
    for (std::uint64_t k = 0; k < n; ++k)
        ASSERT_NEAR(std::abs(out[k] - in[k]), 0.0, 1e-4) << "bin " << k;
    EXPECT_NEAR(std::abs(out[n]), 0.0, 1e-4);
}

// 70, 139 and 556 samples: transforms of 140, 278 and 1112, none a power of two.
INSTANTIATE_TEST_SUITE_P(Lengths, ClarityProcessorLengths, ::testing::Values(70u, 139u, 128u, 556u));

TEST(ClarityProcessor, ShortBufferGetsTheStartOfTheFilteredPair)
{
    const std::uint64_t n = 139;
    const float amount = 0.7f;
    MultichannelBuffer full = randomPair(n, 2 * n, 33);
    // Room for all n input samples but for just 10 of the n that filtering adds after them.
    MultichannelBuffer shorter(2, n + 10);
    for (std::uint64_t c = 0; c < 2; ++c)
        std::copy(full.getChannel(c), full.getChannel(c) + n + 10, shorter.getChannel(c));

    ClarityProcessor clarity(n, 48000.0, amount, ClarityCoreFactory());
    // One processor handles both buffers in turn, so exact equality also shows that nothing from
    // the first call carries over into the second.
    clarity.process(full);
    clarity.process(shorter);
    for (std::uint64_t c = 0; c < 2; ++c)
        for (std::uint64_t i = 0; i < n + 10; ++i)
            ASSERT_EQ(shorter.getChannel(c)[i], full.getChannel(c)[i]) << "channel " << c << " sample " << i;
}

TEST(ClarityProcessor, ProcessAllocatesNothing)
{
    const std::uint64_t n = 139;
    float amount = 0.4f;
    ClarityProcessor clarity(n, 48000.0, amount, ClarityCoreFactory());
    MultichannelBuffer buffer = randomPair(n, 2 * n, 34);
    // Created after the processor and the buffer, so that their own allocations stay out of the
    // count.
    halvox::test::AllocationCounter counter;
    for (int i = 0; i < 3; ++i)
        clarity.process(buffer);
    EXPECT_EQ(counter.count(), 0u);
}
