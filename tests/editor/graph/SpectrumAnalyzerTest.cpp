#include "editor/graph/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using namespace halvox;

TEST(SpectrumAnalyzer, BinsSitAtTheirTrueFrequenciesUpToTheHighestOne)
{
    struct Case {
        std::uint64_t n;
        double rate, highest;
        std::size_t values;
        double spacing;
    };
    for (const Case c : {Case{128, 48000, 20000, 107, 187.5}, // bin 106 = 19875 Hz, 107 = 20062.5 Hz
                         Case{64, 48000, 20000, 54, 375.0},   // bin 53 = 19875 Hz
                         Case{128, 48000, 30000, 129, 187.5}, // never past bin N
                         Case{0, 48000, 20000, 2, 12000.0}}) { // no response: N counts as 2
        SpectrumAnalyzer analyzer(c.n, c.rate, c.highest);
        EXPECT_EQ(analyzer.getValueCount(), c.values) << c.n << " " << c.highest;
        EXPECT_DOUBLE_EQ(analyzer.getBinSpacing(), c.spacing) << c.n;
    }
}

// A cosine and an impulse, measured against the transform written out.
TEST(SpectrumAnalyzer, MagnitudesAreHalfTheUnscaledTransformInDb)
{
    constexpr std::uint64_t n = 128;
    SpectrumAnalyzer analyzer(n, 48000, 20000);
    velk::MultichannelBuffer input(2, n + 11); // samples past N are not read
    for (std::uint64_t i = 0; i < input.getNumFrames(); ++i) {
        input.getChannel(0)[i] = i < n ? static_cast<float>(std::cos(2 * std::numbers::pi * 10.0 * double(i) / double(2 * n))) : 50.0f;
        input.getChannel(1)[i] = i == 3 ? 2.0f : 0.0f;
    }
    analyzer.forward(input);
    const std::vector<float> left = analyzer.magnitudesDb(0);
    const std::vector<float> right = analyzer.magnitudesDb(1);
    ASSERT_EQ(left.size(), 107u);
    for (std::size_t k = 0; k < left.size(); ++k) {
        std::complex<double> x;
        for (std::uint64_t i = 0; i < n; ++i)
            x += double(input.getChannel(0)[i]) * std::polar(1.0, -2 * std::numbers::pi * double(k * i) / double(2 * n));
        // Compared as magnitudes: bins near zero carry only rounding noise.
        EXPECT_NEAR(std::pow(10.0, left[k] / 20.0), 0.5 * std::abs(x), 1e-4) << k;
        EXPECT_NEAR(right[k], 0.0, 1e-4) << k; // 20 log10(0.5 * 2)
    }
    EXPECT_NEAR(left[10], 20 * std::log10(0.5 * n / 2.0), 0.01); // the cosine's own bin
}

TEST(SpectrumAnalyzer, EachTransformStartsFromSilence)
{
    SpectrumAnalyzer analyzer(4, 48000, 20000);
    velk::MultichannelBuffer loud(2, 4);
    std::fill(loud.getChannel(0), loud.getChannel(0) + 4, 1.0f);
    analyzer.forward(loud);
    velk::MultichannelBuffer silent(2, 4);
    analyzer.forward(silent);
    for (const float v : analyzer.magnitudesDb(0))
        EXPECT_LT(v, -300.0f);
    velk::MultichannelBuffer none; // no channels: silence, nothing read
    analyzer.forward(none);
    EXPECT_LT(analyzer.magnitudesDb(1)[0], -300.0f);
}

} // namespace
