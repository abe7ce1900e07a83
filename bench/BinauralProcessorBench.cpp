// Cost of the binaural processor per second of audio: a response pair rendered (direct sound
// and early reflections) and switched in every block, or only on change in performance mode.
// A still source renders the same pair every block; a moving one (a new azimuth in every
// block) a new one.
#include "binaural/BinauralComponentFactory.h"
#include "binaural/BinauralProcessor.h"
#include "binaural/BinauralProcessorBuilder.h"
#include "binaural/FixedRampProcessor.h"
#include "convolution/ConvolutionFactory.h"
#include "data/IHrir.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {
using namespace halvox::velk;

// Every direction answers a decaying noise pair of the 48 kHz length, scaled a little by the
// direction so that no two directions give the same floats.
class SyntheticHrir : public IHrir {
public:
    SyntheticHrir() : pair(2 * length)
    {
        std::mt19937 rng(3);
        std::normal_distribution<float> noise;
        for (std::size_t i = 0; i < length; ++i) {
            const float envelope = std::exp(-0.04f * static_cast<float>(i));
            pair[i] = envelope * noise(rng);
            pair[length + i] = 0.7f * envelope * noise(rng);
        }
    }
    void load(int, const std::string&) override {}
    int getUpsamplingFactor() const override { return 1; }
    std::size_t getHrirLength() const override { return length; }
    void getHrir(MultichannelBuffer& out, int azimuth, int elevation) const override
    {
        const float scale = 1.0f + 0.001f * static_cast<float>(azimuth) + 0.0005f * static_cast<float>(elevation);
        for (std::size_t i = 0; i < length; ++i) {
            out.getChannel(0)[i] = scale * pair[i];
            out.getChannel(1)[i] = scale * pair[length + i];
        }
    }

private:
    static constexpr std::size_t length = 139;
    std::vector<float> pair;
};

// Arguments: block size, room type, real-time auralization, performance mode, moving source.
void binauralBlock(benchmark::State& state)
{
    const auto blockSize = static_cast<std::uint64_t>(state.range(0));
    const auto room = static_cast<VirtualAcoustics::Type>(state.range(1));
    const bool realtime = state.range(2) != 0;
    const bool performance = state.range(3) != 0;
    const bool moving = state.range(4) != 0;
    const double fs = 48000.0;

    ParameterSet parameters;
    parameters.setDistance(2.0f, false);
    const boost::any clarity = ExtraParameterSet(ClarityValue(0.0f));
    const SyntheticHrir hrir;
    auto snapshot = std::make_unique<ParameterSet::ReloadParameterSet>(
        false, true, realtime, performance, room, std::make_unique<OutputFormat>(IOutputFormat::Binaural), 1,
        hpc::CompensationFilters::Minimum);
    // Uniform convolutions, as the spatial processor factory gives the binaural path.
    BinauralProcessorBuilder builder(
        static_cast<float>(fs), blockSize, parameters, clarity, hrir, std::move(snapshot),
        std::make_unique<BinauralComponentFactory>(),
        std::make_unique<ConvolutionFactory>(ConvolutionFactory::Partitioning::Uniform));
    BinauralProcessor processor(blockSize, performance, parameters, builder, FixedRampProcessorFactory());

    MultichannelBuffer in(1, blockSize), out(2, blockSize);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (std::uint64_t i = 0; i < blockSize; ++i)
        in.getChannel(0)[i] = u(rng);
    float azimuth = 0.0f;
    for (auto _ : state) {
        if (moving) {
            // Two degrees per block: a new direction, and so a new pair, every time.
            azimuth = azimuth >= 178.0f ? -180.0f : azimuth + 2.0f;
            parameters.setAzimuth(azimuth, false);
        }
        processor.process(in, out);
        benchmark::DoNotOptimize(out.getChannel(0));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * blockSize));
    // CPU seconds per second of audio.
    state.counters["load"] = benchmark::Counter(static_cast<double>(state.iterations() * blockSize) / fs,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void configurations(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"B", "room", "realtime", "performance", "moving"});
    for (std::int64_t block : {64, 512})
        for (std::int64_t performance : {0, 1})
            for (std::int64_t moving : {0, 1}) {
                b->Args({block, VirtualAcoustics::SmallRoom, 0, performance, moving});
                b->Args({block, VirtualAcoustics::MediumRecordingHall, 0, performance, moving}); // the default
                b->Args({block, VirtualAcoustics::Cathedral, 0, performance, moving});
                b->Args({block, VirtualAcoustics::SmallRoom, 1, performance, moving});
            }
    // Direct Signal at the internal blocks of small host blocks: the whole head response is
    // convolved, so these cost more partitions than B alone would suggest.
    for (std::int64_t block : {2, 8, 64, 512})
        b->Args({block, VirtualAcoustics::DirectSignal, 0, 0, 1});
}

BENCHMARK(binauralBlock)->Apply(configurations)->Unit(benchmark::kMicrosecond);
} // namespace
