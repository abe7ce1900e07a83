#include "binaural/BinauralComponentFactory.h"
#include "binaural/BinauralProcessor.h"
#include "binaural/BinauralProcessorBuilder.h"
#include "binaural/FixedRampProcessor.h"
#include "convolution/ConvolutionFactory.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "support/AllocationCounter.h"

#include "binaural/BinauralRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvox::velk;
using namespace halvox::velk::stub;

namespace {
constexpr double rates[] = {24000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

std::size_t hrirLengthAt(double fs)
{
    const int r = static_cast<int>(fs);
    const std::size_t base = r == 24000 ? 70 : r % 44100 == 0 ? 128 : 139;
    return base * static_cast<std::size_t>(fs > 100000.0 ? 4 : fs > 50000.0 ? 2 : 1);
}

struct Production {
    double fs = 48000.0;
    std::uint64_t blockSize = 128;
    VirtualAcoustics::Type room = VirtualAcoustics::SmallRoom;
    bool reflections = true;
    bool realtime = false;
    bool performance = false;
    IOutputFormat::Format format = IOutputFormat::Binaural;
    float clarity = 0.0f;
};

// The binaural processor on its production parts (only the HRIR set is a stand-in).
struct ProductionRig {
    ProductionRig(const Production& p, std::unique_ptr<IConvolutionFactory> convolutions = nullptr)
        : setup(p), hrir(hrirLengthAt(p.fs), p.fs > 100000.0 ? 4 : p.fs > 50000.0 ? 2 : 1),
          clarityHolder(ExtraParameterSet(ClarityValue(p.clarity)))
    {
        // A pair with some body, so that Clarity and the filters have something to work on.
        for (std::size_t i = 0; i < hrir.length; ++i) {
            hrir.left[i] = std::exp(-0.05f * static_cast<float>(i)) * std::cos(0.7f * static_cast<float>(i));
            hrir.right[i] = 0.5f * hrir.left[i];
        }
        if (!convolutions)
            convolutions = std::make_unique<ConvolutionFactory>();
        auto snapshot = std::make_unique<ParameterSet::ReloadParameterSet>(
            false, p.reflections, p.realtime, p.performance, p.room, std::make_unique<OutputFormat>(p.format), 1,
            hpc::CompensationFilters::Minimum);
        BinauralProcessorBuilder builder(static_cast<float>(p.fs), p.blockSize, view, clarityHolder, hrir,
                                         std::move(snapshot), std::make_unique<BinauralComponentFactory>(),
                                         std::move(convolutions));
        responseLength = builder.getResponseLength();
        processor = std::make_unique<BinauralProcessor>(p.blockSize, p.performance, view, builder,
                                                        FixedRampProcessorFactory());
    }

    std::vector<std::vector<float>> run(const std::vector<float>& input)
    {
        std::vector<std::vector<float>> ears(2);
        MultichannelBuffer in(1, setup.blockSize), out(2, setup.blockSize);
        for (std::size_t start = 0; start + setup.blockSize <= input.size(); start += setup.blockSize) {
            std::copy(input.begin() + static_cast<std::ptrdiff_t>(start),
                      input.begin() + static_cast<std::ptrdiff_t>(start + setup.blockSize), in.getChannel(0));
            processor->process(in, out);
            for (int e = 0; e < 2; ++e)
                ears[e].insert(ears[e].end(), out.getChannel(e), out.getChannel(e) + setup.blockSize);
        }
        return ears;
    }

    Production setup;
    SpatialViewStub view;
    FakeHrir hrir;
    boost::any clarityHolder;
    std::uint64_t responseLength = 0;
    std::unique_ptr<BinauralProcessor> processor;
};

std::vector<float> impulseAt(std::size_t at, std::size_t length)
{
    std::vector<float> x(length, 0.0f);
    x[at] = 1.0f;
    return x;
}
} // namespace

TEST(BinauralEndToEnd, DirectSoundCarriesTheDistanceLawAndTheRateGain)
{
    Production p;
    p.room = VirtualAcoustics::DirectSignal;
    p.reflections = false;
    p.blockSize = 256;
    ProductionRig rig(p);
    rig.view.distance = 3.0f;
    const auto out = rig.run(impulseAt(256, 1024));
    const float w = 1.0f / (std::pow(3.7f, 0.75f) + 0.3265f);
    for (std::size_t i = 0; i < 139; ++i) {
        EXPECT_NEAR(out[0][256 + i], 0.91875f * w * rig.hrir.left[i], 1e-5f) << i;
        EXPECT_NEAR(out[1][256 + i], 0.91875f * w * rig.hrir.right[i], 1e-5f) << i;
    }
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(out[0][i], 0.0f);
}

TEST(BinauralEndToEnd, PartitionedConvolutionAgreesWithTheReference)
{
    for (bool performance : {false, true}) {
        Production p;
        p.performance = performance;
        p.clarity = 40.0f;
        ProductionRig fast(p);
        ProductionRig slow(p, std::make_unique<ReferenceConvolutionFactory>());
        std::vector<float> input(128 * 30);
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = std::sin(0.013f * static_cast<float>(i * i % 977)) * (i % 300 < 150 ? 1.0f : 0.2f);
        for (ProductionRig* rig : {&fast, &slow}) {
            rig->view.azimuth = -50.0f;
            rig->view.reflectionLowPass = 7000.0f;
        }
        const auto a = fast.run(input), b = slow.run(input);
        double err = 0.0, ref = 0.0;
        for (int e = 0; e < 2; ++e)
            for (std::size_t i = 0; i < a[e].size(); ++i) {
                err += (a[e][i] - b[e][i]) * (a[e][i] - b[e][i]);
                ref += b[e][i] * b[e][i];
            }
        EXPECT_GT(ref, 1e-3);
        EXPECT_LT(std::sqrt(err / ref), 1e-5);
    }
}

TEST(BinauralEndToEnd, ReflectionsFollowTheDirectSound)
{
    Production p;
    p.blockSize = 512;
    ProductionRig rig(p);
    const auto out = rig.run(impulseAt(512, 512 * 8));
    // Small Room at 48 kHz: the earliest reflection (the ceiling) arrives trunc(168 x fs/44100) = 182 samples late.
    const std::size_t direct = 512, first = 512 + 182;
    double early = 0.0, atFirst = 0.0;
    for (std::size_t i = direct + 140; i < first; ++i)
        early += out[0][i] * out[0][i];
    for (std::size_t i = first; i < first + 20; ++i)
        atFirst += out[0][i] * out[0][i];
    EXPECT_LT(early, 1e-3 * atFirst);
    EXPECT_GT(atFirst, 0.0);
}

TEST(BinauralEndToEnd, SmallBlocksAtEveryRateGiveFiniteOutput)
{
    // The direct pair with Clarity is two HRIR lengths long: the response buffer must hold it
    // even when L + B is shorter (Direct Signal at small blocks).
    for (double fs : rates)
        for (std::uint64_t b = 1; b <= 64; b *= 2)
            for (VirtualAcoustics::Type room : {VirtualAcoustics::DirectSignal, VirtualAcoustics::Car1})
                for (IOutputFormat::Format format : {IOutputFormat::Binaural, IOutputFormat::Stereo})
                    for (bool performance : {false, true}) {
                        Production p;
                        p.fs = fs;
                        p.blockSize = b;
                        p.room = room;
                        p.reflections = room != VirtualAcoustics::DirectSignal;
                        p.performance = performance;
                        p.clarity = 70.0f;
                        p.format = format;
                        ProductionRig rig(p);
                        rig.view.directPathOcclusion = 0.3f;
                        // Every block renders (performance mode off) or the first one does; a few
                        // blocks past the impulse suffice.
                        const auto out = rig.run(impulseAt(64, (64 / b + 4) * b));
                        bool finite = true;
                        double energy = 0.0;
                        for (const auto& ear : out)
                            for (float x : ear) {
                                finite = finite && std::isfinite(x);
                                energy += static_cast<double>(x) * x;
                            }
                        EXPECT_TRUE(finite) << fs << " B " << b << " room " << room << " format " << format;
                        // The stereo pair's taps lie about half its length in, beyond these short
                        // runs at the smallest blocks.
                        if (format == IOutputFormat::Binaural) {
                            EXPECT_GT(energy, 0.0) << fs << " B " << b << " room " << room;
                        }
                    }
}

// Mended: with "Direct Signal" L came from B (69 samples for B = 64 at 48 kHz) and only whole
// partitions were convolved, so at small blocks the head response was cut: silent at B = 2,
// one ear silent at B = 8, the far ear low at B = 64; the stereo pair lost its far tap. The
// whole direct response is heard now at every block size: at 48 kHz the same as at B = 1024.
// At 96 kHz the convolutions keep only the bins below a quarter of the rate, a band whose
// edge depends on B, so there each ear's energy is compared (from B = 8, where that band is
// still more than one bin wide).
TEST(BinauralEndToEnd, DirectSignalIsHeardWholeAtEveryBlockSize)
{
    const auto render = [](const Production& p, float azimuth) {
        ProductionRig rig(p);
        rig.view.azimuth = azimuth;
        return rig.run(impulseAt(4096 + 3, 8192));
    };
    for (double fs : {48000.0, 96000.0})
        for (IOutputFormat::Format format : {IOutputFormat::Binaural, IOutputFormat::Stereo})
            for (float azimuth : {90.0f, -90.0f, 30.0f}) {
                Production p;
                p.fs = fs;
                p.room = VirtualAcoustics::DirectSignal;
                p.reflections = false;
                p.format = format;
                p.blockSize = 1024; // the internal block of a host block of 512
                const auto reference = render(p, azimuth);
                // The internal blocks of host blocks 1, 7, 32 and 64.
                const bool upsampled = fs > 50000.0;
                for (std::uint64_t b : {2u, 8u, 64u, 128u}) {
                    if (upsampled && b < 8)
                        continue;
                    SCOPED_TRACE(testing::Message() << fs << " Hz, format " << format << ", azimuth " << azimuth
                                                    << ", B " << b);
                    p.blockSize = b;
                    const auto out = render(p, azimuth);
                    for (int e = 0; e < 2; ++e) {
                        double energy = 0.0, wanted = 0.0, error = 0.0;
                        for (std::size_t t = 4096; t < out[e].size(); ++t) {
                            const double d = double(out[e][t]) - reference[e][t];
                            error += d * d;
                            energy += double(out[e][t]) * out[e][t];
                            wanted += double(reference[e][t]) * reference[e][t];
                        }
                        ASSERT_GT(wanted, 0.0) << "ear " << e;
                        if (upsampled) {
                            EXPECT_NEAR(10.0 * std::log10(energy / wanted), 0.0, 0.05) << "ear " << e;
                        } else {
                            EXPECT_LT(10.0 * std::log10(error / wanted + 1e-300), -80.0) << "ear " << e;
                            EXPECT_NEAR(energy / wanted, 1.0, 1e-4) << "ear " << e;
                        }
                    }
                }
            }
}

TEST(BinauralEndToEnd, ProcessAllocatesNothing)
{
    for (bool realtime : {false, true})
        for (bool performance : {false, true})
            for (IOutputFormat::Format format : {IOutputFormat::Binaural, IOutputFormat::Stereo}) {
                Production p;
                p.realtime = realtime;
                p.performance = performance;
                p.format = format;
                p.clarity = 30.0f;
                ProductionRig rig(p);
                rig.hrir.asked.reserve(4096); // the stand-in's own notes
                MultichannelBuffer in(1, p.blockSize), out(2, p.blockSize);
                in.getChannel(0)[0] = 1.0f;
                rig.processor->process(in, out); // first render outside the count
                halvox::test::AllocationCounter counter;
                for (int i = 0; i < 12; ++i) {
                    rig.view.azimuth = static_cast<float>(i * 29 - 170);
                    rig.view.distance = 0.5f + static_cast<float>(i);
                    rig.view.frontWall = 3.0f + static_cast<float>(i % 3);
                    rig.view.reflectionLowPass = 4000.0f + 1000.0f * static_cast<float>(i);
                    rig.processor->process(in, out);
                }
                EXPECT_EQ(counter.count(), 0u) << realtime << performance << format;
            }
}

TEST(BinauralEndToEnd, SweepAroundTheHeadIsFreeOfClicks)
{
    const float omega = 2.0f * 3.1415927f * 300.0f / 48000.0f;
    // Each ear's tap moves one sample and changes level per 5-degree grid step.
    auto shape = [](MultichannelBuffer& out, int azimuth, int) {
        const int step = azimuth / 5;
        const float level = 0.5f + 0.25f * std::sin(static_cast<float>(azimuth) * 3.1415927f / 180.0f);
        out.getChannel(0)[static_cast<std::size_t>(40 + step)] = level;
        out.getChannel(1)[static_cast<std::size_t>(40 - step)] = 1.0f - level;
    };
    auto largestStep = [&](bool performance, bool sweep, float azimuth) {
        Production p;
        p.performance = performance;
        ProductionRig rig(p);
        rig.hrir.shape = shape;
        rig.view.azimuth = azimuth;
        rig.view.distance = 1.0f;
        std::vector<float> input(128 * 240);
        for (std::size_t n = 0; n < input.size(); ++n)
            input[n] = 0.5f * std::sin(omega * static_cast<float>(n));
        std::vector<std::vector<float>> ears(2);
        MultichannelBuffer in(1, 128), out(2, 128);
        for (std::size_t b = 0; b < 240; ++b) {
            if (sweep)
                rig.view.azimuth = -180.0f + 1.5f * static_cast<float>(b);
            std::copy(input.begin() + static_cast<std::ptrdiff_t>(b * 128),
                      input.begin() + static_cast<std::ptrdiff_t>((b + 1) * 128), in.getChannel(0));
            rig.processor->process(in, out);
            for (int e = 0; e < 2; ++e)
                ears[e].insert(ears[e].end(), out.getChannel(e), out.getChannel(e) + 128);
        }
        float m = 0.0f;
        for (const auto& ear : ears)
            for (std::size_t i = 257; i < ear.size(); ++i)
                m = std::max(m, std::fabs(ear[i] - ear[i - 1]));
        return m;
    };
    float still = 0.0f;
    for (float az = -180.0f; az < 180.0f; az += 30.0f)
        still = std::max(still, largestStep(false, false, az));
    EXPECT_LE(largestStep(false, true, 0.0f), 1.05f * still);
    EXPECT_GT(largestStep(true, true, 0.0f), 1.3f * still); // the unfaded switch clicks
}
