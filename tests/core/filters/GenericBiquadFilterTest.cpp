/*
 * Measures biquad filters from outside, mostly through their impulse responses, and compares the
 * magnitude at chosen frequencies with known filter theory. Filters come from the factory through
 * a member function pointer, or from the template directly where a peak filter or the dirty flag
 * is needed. Other tests cover parameter limits, the input gain ramp, reset and unequal view
 * lengths. Parameters are set between process calls, and the next block uses them. Smooth and hard
 * variants differ in how a new input gain arrives: over a ramp or at once.
 */
#include "filters/GenericBiquadFilter.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "support/FilterResponse.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace halvox::velk {
namespace {

using testing::impulseResponse;
using testing::magnitudeDbAt;
using Create = void (GenericBiquadFilterFactory::*)(std::unique_ptr<IGenericBiquadFilter>&, double, float, float,
                                                    float) const;

// Calls whichever create method the pointer names; the factory hands the filter back through its
// first argument, and ownership passes to the caller. The factory is local, so the filter has to
// outlive it.
std::unique_ptr<IGenericBiquadFilter> make(Create create, double rate, float hz, float q, float gainDb)
{
    GenericBiquadFilterFactory factory;
    std::unique_ptr<IGenericBiquadFilter> f;
    (factory.*create)(f, rate, hz, q, gainDb);
    return f;
}

// 32768 samples, long enough for the responses tested here to die away, so that cutting them off
// does not disturb the measured magnitudes.
constexpr std::size_t irLength = 1 << 15;

TEST(GenericBiquadFilter, LowAndHighPassAreThreeDbDownAtTheCutOff)
{
    struct Case {
        const char* name;
        Create create;
        double rate;
        float hz;
    };
    const Case cases[] = {
        {"smooth lowpass", &GenericBiquadFilterFactory::createSmoothLowpass, 48000, 1000},
        {"smooth lowpass", &GenericBiquadFilterFactory::createSmoothLowpass, 44100, 11000},
        {"smooth highpass", &GenericBiquadFilterFactory::createSmoothHighpass, 48000, 140},
        {"smooth highpass", &GenericBiquadFilterFactory::createSmoothHighpass, 96000, 200},
        {"lowpass", &GenericBiquadFilterFactory::createLowpass, 192000, 20000},
        {"lowpass", &GenericBiquadFilterFactory::createLowpass, 24000, 3000},
        {"highpass", &GenericBiquadFilterFactory::createHighpass, 48000, 500},
        {"highpass", &GenericBiquadFilterFactory::createHighpass, 44100, 62},
    };
    for (const Case& c : cases) {
        // At the cut-off a second-order low-pass or high-pass has a gain equal to Q, and
        // 20·log10(0.707) is -3.01 dB.
        auto f = make(c.create, c.rate, c.hz, 0.707f, 0.0f);
        const auto ir = impulseResponse(*f, irLength);
        const bool low = c.create == &GenericBiquadFilterFactory::createLowpass ||
                         c.create == &GenericBiquadFilterFactory::createSmoothLowpass;
        // Single-precision coefficients put the cut-off of very low normalised frequencies a
        // little off; these cases stay above 1e-3 fs.
        EXPECT_NEAR(magnitudeDbAt(ir, c.hz, c.rate), -3.01, 0.03) << c.name << " " << c.hz << " @ " << c.rate;
        // Pass band is flat, stop band falls at 12 dB per octave.
        const double pass = low ? c.hz / 20.0 : std::min(c.hz * 20.0, c.rate * 0.45);
        // Two octaves beyond the cut-off a 12 dB per octave slope gives about -24 dB, so -20
        // leaves some margin. The cap keeps the frequency below half the rate: 11000 Hz at 44100
        // would give 44000 and is lowered to 21609.
        const double stop = low ? std::min(c.hz * 4.0, c.rate * 0.49) : c.hz / 4.0;
        EXPECT_NEAR(magnitudeDbAt(ir, pass, c.rate), 0.0, 0.05) << c.name << " " << c.hz;
        EXPECT_LT(magnitudeDbAt(ir, stop, c.rate), -20.0) << c.name << " " << c.hz;
    }
}

TEST(GenericBiquadFilter, PeakReachesItsGainAtTheCentreFrequency)
{
    struct Case {
        double rate;
        float hz, q, gainDb;
    };
    for (const Case c : {Case{48000, 1000, 0.77f, 6.0f}, Case{48000, 1000, 0.77f, -6.0f},
                         Case{44100, 3000, 2.0f, 12.0f}, Case{96000, 225, 0.707f, -12.0f}}) {
        GenericBiquadFilter<tamb::SmoothValue<float>, PeakBiquad> f(static_cast<float>(c.rate), c.hz, c.q,
                                                                     c.gainDb);
        const auto ir = impulseResponse(f, irLength);
        EXPECT_NEAR(magnitudeDbAt(ir, c.hz, c.rate), c.gainDb, 0.02) << c.gainDb;
        EXPECT_NEAR(magnitudeDbAt(ir, c.hz / 100.0, c.rate), 0.0, 0.05) << c.gainDb;
        // A hundred times the centre often lies above half the rate, so it is capped there: 1000
        // Hz at 48000 is measured at 24000 instead of 100000.
        EXPECT_NEAR(magnitudeDbAt(ir, std::min(c.hz * 100.0, c.rate * 0.5), c.rate), 0.0, 0.05) << c.gainDb;
    }
}

TEST(GenericBiquadFilter, ShelvesReachTheirAsymptotes)
{
    struct Case {
        const char* name;
        Create create;
        float q;
        bool lowShelf;
    };
    const Case cases[] = {
        {"low shelf", &GenericBiquadFilterFactory::createLowShelf, 0.707f, true},
        {"sloped low shelf", &GenericBiquadFilterFactory::createSlopedLowShelf, 0.707f, true},
        {"sloped low shelf S=2", &GenericBiquadFilterFactory::createSlopedLowShelf, 0.5f, true},
        {"sloped high shelf", &GenericBiquadFilterFactory::createSlopedHighShelf, 0.707f, false},
        {"sloped high shelf S=1", &GenericBiquadFilterFactory::createSlopedHighShelf, 1.0f, false},
    };
    const double rate = 48000;
    for (const Case& c : cases) {
        for (float g : {9.0f, -9.0f, 3.7f, -4.67f}) {
            // Each shelf's corner sits well away from the end where its gain applies, 400 Hz for
            // low shelves and 4000 Hz for high ones.
            const float hz = c.lowShelf ? 400.0f : 4000.0f;
            auto f = make(c.create, rate, hz, c.q, g);
            const auto ir = impulseResponse(*f, irLength);
            // 0 Hz and half the rate are the two ends of the spectrum, where a shelf has reached
            // its full gain on one side and 0 dB on the other.
            const double lowEnd = magnitudeDbAt(ir, 0.0, rate);
            const double highEnd = magnitudeDbAt(ir, rate / 2.0, rate);
            EXPECT_NEAR(c.lowShelf ? lowEnd : highEnd, g, 0.01) << c.name << " " << g;
            EXPECT_NEAR(c.lowShelf ? highEnd : lowEnd, 0.0, 0.01) << c.name << " " << g;
            // Half the gain near the corner.
            EXPECT_NEAR(magnitudeDbAt(ir, hz, rate), g / 2.0, std::fabs(g) * 0.25) << c.name << " " << g;
        }
    }
}

TEST(GenericBiquadFilter, ShelfAtPlusGainFollowedByMinusGainIsFlat)
{
    const Create shelves[] = {&GenericBiquadFilterFactory::createLowShelf,
                              &GenericBiquadFilterFactory::createSlopedLowShelf,
                              &GenericBiquadFilterFactory::createSlopedHighShelf};
    for (Create create : shelves) {
        for (float g : {4.67f, 12.0f}) {
            auto up = make(create, 44100, 400, 0.707f, g);
            auto down = make(create, 44100, 400, 0.707f, -g);
            auto ir = impulseResponse(*up, irLength);
            // Runs in place on the first filter's response, so ir becomes the response of both in
            // series. The pair is flat only if the -g design is the exact inverse of the +g
            // design.
            down->process(ChannelView{ir.data(), ir.size()});
            for (double hz : testing::logFrequencies(20, 22000, 40))
                ASSERT_NEAR(magnitudeDbAt(ir, hz, 44100), 0.0, 2e-3) << hz << " Hz, G " << g;
        }
    }
}

TEST(GenericBiquadFilter, ShelfAndPeakAtZeroGainAreTheIdentity)
{
    auto shelf = make(&GenericBiquadFilterFactory::createLowShelf, 48000, 400, 0.707f, 0.0f);
    GenericBiquadFilter<tamb::SmoothValue<float>, PeakBiquad> peak(48000.0f, 1000.0f, 0.77f, 0.0f);
    // The two pointers have different static types; the casts give the braced list the single
    // element type it needs.
    for (IChannelProcessor* f : {static_cast<IChannelProcessor*>(shelf.get()), static_cast<IChannelProcessor*>(&peak)}) {
        const auto ir = impulseResponse(*f, 4096);
        // The identity answers an impulse with a one followed by zeros, so this checks phase and
        // delay as well as magnitude.
        EXPECT_NEAR(ir[0], 1.0f, 1e-6f);
        for (std::size_t i = 1; i < ir.size(); ++i)
            ASSERT_NEAR(ir[i], 0.0f, 1e-6f) << i;
    }
}

TEST(GenericBiquadFilter, SlopedShelfStaysFiniteAtLargeGainsAndSteepSlopes)
{
    // A steep slope with a large gain has no real cookbook design; the filter must still give
    // finite output with the requested asymptote.
    for (Create create :
         {&GenericBiquadFilterFactory::createSlopedLowShelf, &GenericBiquadFilterFactory::createSlopedHighShelf}) {
        // The case names of the shelf test pair q 0.5 with S=2 and q 1.0 with S=1, so a smaller q
        // is a steeper slope and 0.1 is the hardest case here.
        for (float q : {0.1f, 0.2f, 0.5f}) {
            auto f = make(create, 48000, 1000, q, 40.0f);
            const auto ir = impulseResponse(*f, irLength);
            for (float x : ir)
                ASSERT_TRUE(std::isfinite(x));
            const bool low = create == &GenericBiquadFilterFactory::createSlopedLowShelf;
            EXPECT_NEAR(magnitudeDbAt(ir, low ? 0.0 : 24000.0, 48000), 40.0, 0.05);
            EXPECT_NEAR(magnitudeDbAt(ir, low ? 24000.0 : 0.0, 48000), 0.0, 0.05);
            // A pole on or outside the unit circle would keep the tail from decaying, which finite
            // samples alone would not reveal.
            EXPECT_LT(std::fabs(ir.back()), 1e-6f) << "stable: the response dies away";
        }
    }
}

TEST(GenericBiquadFilter, FrequencyIsLimitedAndAnUnchangedFrequencyKeepsTheFilterClean)
{
    GenericBiquadFilter<tamb::HardValue<float>, LowpassBiquad> f(48000.0f, 1000.0f, 0.707f, 0.0f);
    std::vector<float> x(8, 0.0f);
    // Processing takes up the pending parameters and clears the dirty flag, so what follows shows
    // the effect of each setter alone.
    f.process(ChannelView{x.data(), x.size()});
    EXPECT_FALSE(f.isDirty());

    f.setFrequency(1000.0f);
    EXPECT_FALSE(f.isDirty()) << "the same frequency twice leaves the filter clean";

    // 30000 / 48000 is 0.625, above the upper limit of 0.458. The negative frequency below meets
    // the lower limit of 0.
    f.setFrequency(30000.0f);
    EXPECT_FLOAT_EQ(f.getNormalisedFrequency(), 0.458f);
    EXPECT_TRUE(f.isDirty());
    f.setFrequency(-5.0f);
    EXPECT_EQ(f.getNormalisedFrequency(), 0.0f);

    // The usual biquad formulas divide by Q, so zero is raised to a small positive floor.
    f.setQ(0.0f);
    EXPECT_EQ(f.getQ(), 0.0001f);

    // Created above the limit: limited as well, so the filter stays a stable low-pass.
    auto high = make(&GenericBiquadFilterFactory::createSmoothLowpass, 24000, 20000, 0.707f, 0.0f);
    // 20000 / 24000 is 0.833, past the same limit. Unity gain at 0 Hz and a tail that dies away
    // show that the limited design is still a working low-pass.
    const auto ir = impulseResponse(*high, irLength);
    EXPECT_NEAR(testing::magnitudeDbAt(ir, 0.0, 24000), 0.0, 1e-3);
    EXPECT_LT(std::fabs(ir.back()), 1e-6f);
}

TEST(GenericBiquadFilter, ANotANumberFrequencyIsIgnored)
{
    auto f = make(&GenericBiquadFilterFactory::createLowpass, 48000, 1000, 0.707f, 0.0f);
    // Comparisons with NaN are false, so a plain range limit can let it through. It has to be
    // rejected as a whole, leaving the 1000 Hz set at creation in force.
    f->setFrequency(std::nanf(""));
    const auto ir = impulseResponse(*f, 1024);
    for (float v : ir)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(testing::magnitudeDbAt(impulseResponse(*f, irLength), 1000.0, 48000.0), -3.01, 0.02);
}

TEST(GenericBiquadFilter, OnlyTheShorterOfInputAndOutputIsProcessed)
{
    auto f = make(&GenericBiquadFilterFactory::createLowpass, 48000, 1000, 0.707f, 0.0f);
    // -7 marks output samples that were never written; the filtered ones cannot reach it from an
    // input of ones.
    std::vector<float> in(100, 1.0f), out(40, -7.0f);
    // The input view covers 30 of the 100 samples and the output has room for 40, so exactly 30
    // may be written.
    f->process(ChannelView{in.data(), 30}, ChannelView{out.data(), out.size()});
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_NE(out[i], -7.0f);
    for (std::size_t i = 30; i < out.size(); ++i)
        EXPECT_EQ(out[i], -7.0f) << i;
    for (float v : in)
        EXPECT_EQ(v, 1.0f) << "input untouched when output is another view";
}

TEST(GenericBiquadFilter, SmoothInputGainFromOneToZeroIsZeroFromSample239)
{
    // An impulse at sample k shows the gain at k; a zero gain leaves the whole block silent.
    for (std::size_t k : {std::size_t{238}, std::size_t{239}, std::size_t{300}}) {
        // The figures fit a linear ramp of 240 samples, 5 ms at 48000 Hz, that takes its first
        // step on sample 0: the gain at sample i is 1 - (i + 1) / 240, which is 1/240 at 238 and 0
        // at 239.
        auto f = make(&GenericBiquadFilterFactory::createSmoothLowpass, 48000, 5000, 0.707f, 0.0f);
        f->setInputGain(0.0f);
        std::vector<float> x(512, 0.0f);
        x[k] = 1.0f;
        f->process(ChannelView{x.data(), x.size()});
        double energy = 0;
        for (float v : x)
            energy += static_cast<double>(v) * v;
        // Everything before the impulse is silence, so energy appears only if the gain at k is not
        // zero. At 239 and later the gain must be exactly zero, not merely small.
        if (k < 239)
            EXPECT_GT(energy, 0.0) << k;
        else
            EXPECT_EQ(energy, 0.0) << k;
    }
    // The hard variant takes a new gain at once.
    auto hard = make(&GenericBiquadFilterFactory::createLowpass, 48000, 5000, 0.707f, 0.0f);
    hard->setInputGain(0.5f);
    auto halfIr = impulseResponse(*hard, 256);
    // Without the reset, the tail of the first response could add to the second and spoil the
    // ratio.
    hard->reset();
    hard->setInputGain(1.0f);
    auto fullIr = impulseResponse(*hard, 256);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ(halfIr[i], 0.5f * fullIr[i]);
}

TEST(GenericBiquadFilter, ResetClearsTheState)
{
    auto f = make(&GenericBiquadFilterFactory::createHighpass, 48000, 200, 0.707f, 0.0f);
    const auto fresh = impulseResponse(*f, 512);
    std::vector<float> input = halvox::test::noise(777, 3);
    // Fills the delay elements with arbitrary values, so that the reset has something to clear.
    f->process(ChannelView{input.data(), input.size()});
    f->reset();
    EXPECT_EQ(impulseResponse(*f, 512), fresh);
}

TEST(GenericBiquadFilter, ParameterChangesTakeEffectAtTheNextBlock)
{
    auto f = make(&GenericBiquadFilterFactory::createLowpass, 48000, 1000, 0.707f, 0.0f);
    f->setFrequency(8000.0f);
    f->setQ(2.0f);
    const auto ir = impulseResponse(*f, irLength);
    // The gain at the cut-off equals Q, so Q 2 gives 6.02 dB at 8000 Hz. Both setters must have
    // reached the coefficients for this to hold.
    EXPECT_NEAR(magnitudeDbAt(ir, 8000.0, 48000.0), 20.0 * std::log10(2.0), 0.05) << "Q 2 peaks at the cut-off";
}

} // namespace
} // namespace halvox::velk
