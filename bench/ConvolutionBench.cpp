// Partitioned convolution, ours against zita-convolver, on the same responses and input: our
// convolution as the factory makes it (growing partitions for long responses), ours forced
// uniform, zita-convolver's uniform engine at the same partition size, and its non-uniform one at
// the same zero latency (first partition B, largest 8192). Each row reports CPU milliseconds per
// second of audio, counted on the process's CPU clock so that zita-convolver's worker threads
// count too; one and sixteen channels. The paced rows issue the blocks at their real-time
// instants and report the slowest block against its budget. Tables of all rows and their
// ratios follow the run.

#include "convolution/ConvolutionFactory.h"
#include "convolution/NonUniformConvolution.h"
#include "convolution/PartitionPlan.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using halvox::velk::ChannelView;
using halvox::velk::ConvolutionFactory;
using halvox::velk::IConvolution;

struct Case {
    std::uint64_t responseLength;
    std::uint64_t blockSize;
    double sampleRate;
    int binLimitDivisor; // the upsampling factor of data made for 48 kHz
    std::uint64_t channels = 1;

    std::uint64_t partitions() const { return (responseLength + blockSize - 1) / blockSize; }
    std::string key() const
    {
        return "ir:" + std::to_string(responseLength) + "/B:" + std::to_string(blockSize) +
               "/fs:" + std::to_string(static_cast<int>(sampleRate)) + "/ch:" + std::to_string(channels);
    }
};

// A decaying noise tail, like a room response: about 60 dB down at its end.
std::vector<float> makeResponse(std::uint64_t length, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> h(length);
    const double decay = std::log(1000.0) / static_cast<double>(length);
    for (std::uint64_t i = 0; i < length; ++i)
        h[i] = noise(rng) * static_cast<float>(std::exp(-decay * static_cast<double>(i)));
    return h;
}

// One second of input at 48 kHz, cycled block by block.
const std::vector<float>& input()
{
    static const std::vector<float> signal = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
        std::vector<float> s(48000);
        for (float& v : s)
            v = uniform(rng);
        return s;
    }();
    return signal;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One engine under test: all channels of one block per call.
class Engine {
public:
    virtual ~Engine() = default;
    virtual void process(const float* in) = 0;
};

class Halvox : public Engine {
public:
    // As the factory makes them, forced uniform, or forced to the cheapest plan with stages.
    enum class Mode { Factory, Uniform, Staged };

    Halvox(const Case& c, Mode mode) : blockSize(c.blockSize), out(c.blockSize)
    {
        const std::vector<float> response = makeResponse(c.responseLength, 1);
        std::vector<float> padded(c.partitions() * c.blockSize, 0.0f);
        std::copy(response.begin(), response.end(), padded.begin());
        ConvolutionFactory::setUniformOnly(mode == Mode::Uniform);
        const halvox::velk::PartitionPlan staged = halvox::velk::cheapestStagedPlan(c.blockSize, c.partitions());
        if (mode == Mode::Staged && staged.stages.empty())
            throw std::runtime_error("no stage fits");
        for (std::uint64_t ch = 0; ch < c.channels; ++ch) {
            std::unique_ptr<IConvolution> convolution;
            if (mode == Mode::Staged)
                convolution = std::make_unique<halvox::velk::NonUniformConvolution>(c.sampleRate, c.blockSize,
                                                                                     c.partitions(), staged);
            else
                ConvolutionFactory().create(convolution, c.sampleRate, c.blockSize, c.partitions(),
                                            c.binLimitDivisor);
            convolution->setImpulseResponse({padded.data(), padded.size()});
            convolutions.push_back(std::move(convolution));
        }
        ConvolutionFactory::setUniformOnly(false);
    }
    void process(const float* in) override
    {
        for (auto& c : convolutions) {
            c->process({const_cast<float*>(in), blockSize}, {out.data(), blockSize});
            benchmark::DoNotOptimize(out.data());
        }
    }

private:
    std::uint64_t blockSize;
    std::vector<float> out;
    std::vector<std::unique_ptr<IConvolution>> convolutions;
};

class Zita : public Engine {
public:
    // Largest partition B: one uniform level processed in the calling thread. Largest 8192:
    // zita-convolver's non-uniform levels, the larger ones in its worker threads; process waits
    // for them (sync), so every block is complete when it returns.
    Zita(const Case& c, bool nonUniform) : blockSize(c.blockSize), channels(c.channels)
    {
        std::vector<float> response = makeResponse(c.responseLength, 1);
        zita.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
        const auto length = static_cast<std::uint32_t>(c.responseLength);
        const auto B = static_cast<std::uint32_t>(c.blockSize);
        const auto n = static_cast<std::uint32_t>(c.channels);
        // zita-convolver's process waits forever when its largest partition is too large for the
        // response (8192 for 8916 frames at B 64): short responses get at most a quarter of theirs.
        const std::uint32_t largest =
            nonUniform ? std::max<std::uint32_t>(B, std::min<std::uint32_t>(8192, std::bit_floor(length / 2) / 2)) : B;
        if (zita.configure(n, n, length, B, B, largest, 1.0f / static_cast<float>(n)) != 0)
            throw std::runtime_error("zita-convolver refused the configuration");
        for (std::uint32_t ch = 0; ch < n; ++ch)
            if (zita.impdata_create(ch, ch, 1, response.data(), 0, static_cast<std::int32_t>(length)) != 0)
                throw std::runtime_error("zita-convolver refused the response");
        if (zita.start_process(0, SCHED_OTHER) != 0)
            throw std::runtime_error("zita-convolver did not start");
        // Its worker threads must be waiting before the first block, or a synchronous process
        // can wait for a worker that missed its signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~Zita() override
    {
        zita.stop_process();
        zita.cleanup();
    }
    void process(const float* in) override
    {
        for (std::uint64_t ch = 0; ch < channels; ++ch)
            std::memcpy(zita.inpdata(static_cast<std::uint32_t>(ch)), in, blockSize * sizeof(float));
        zita.process(true);
        benchmark::DoNotOptimize(zita.outdata(0));
    }

private:
    std::uint64_t blockSize;
    std::uint64_t channels;
    Convproc zita;
};

std::unique_ptr<Engine> makeEngine(const std::string& kind, const Case& c)
{
    if (kind == "halvox")
        return std::make_unique<Halvox>(c, Halvox::Mode::Factory);
    if (kind == "uniform")
        return std::make_unique<Halvox>(c, Halvox::Mode::Uniform);
    if (kind == "staged")
        return std::make_unique<Halvox>(c, Halvox::Mode::Staged);
    if (kind == "zita")
        return std::make_unique<Zita>(c, false);
    return std::make_unique<Zita>(c, true);
}

// The engine, or none when it refused the case (the row then reports why).
std::unique_ptr<Engine> engineOrSkip(benchmark::State& state, const std::string& kind, const Case& c)
{
    try {
        return makeEngine(kind, c);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void benchFree(benchmark::State& state, std::string kind, Case c)
{
    const std::unique_ptr<Engine> engine = engineOrSkip(state, kind, c);
    if (!engine)
        return;
    const std::vector<float>& in = input();
    std::uint64_t position = 0;
    const double start = processCpuSeconds();
    for (auto _ : state) {
        if (position + c.blockSize > in.size())
            position = 0;
        engine->process(in.data() + position);
        benchmark::ClobberMemory();
        position += c.blockSize;
    }
    const double cpuSeconds = processCpuSeconds() - start;
    const double audioSeconds = static_cast<double>(state.iterations() * c.blockSize) / c.sampleRate;
    state.counters["cpu_ms_per_audio_s"] = benchmark::Counter(1000.0 * cpuSeconds / audioSeconds);
}

constexpr double pacedSeconds = 3.0;

// Blocks at their real-time instants for a few seconds: CPU time per audio second and the
// slowest block's wall time against its budget.
void benchPaced(benchmark::State& state, std::string kind, Case c)
{
    const std::unique_ptr<Engine> engine = engineOrSkip(state, kind, c);
    if (!engine)
        return;
    const std::vector<float>& in = input();
    const double budget = static_cast<double>(c.blockSize) / c.sampleRate;
    const auto blocks = static_cast<std::uint64_t>(pacedSeconds / budget);
    for (auto _ : state) {
        double worst = 0.0;
        std::uint64_t position = 0;
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (std::uint64_t b = 0; b < blocks; ++b) {
            std::this_thread::sleep_until(t0 + std::chrono::duration<double>(static_cast<double>(b) * budget));
            if (position + c.blockSize > in.size())
                position = 0;
            const double w0 = wallSeconds();
            engine->process(in.data() + position);
            worst = std::max(worst, (wallSeconds() - w0) / budget);
            position += c.blockSize;
        }
        state.counters["cpu_ms_per_audio_s"] =
            benchmark::Counter(1000.0 * (processCpuSeconds() - cpu0) / (static_cast<double>(blocks) * budget));
        state.counters["worst_block_over_budget"] = benchmark::Counter(worst);
    }
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (std::uint64_t length : {8916u, 96000u, 220245u})
        for (std::uint64_t B : {64u, 512u, 1024u})
            all.push_back({length, B, 48000.0, 1});
    for (std::uint64_t B : {64u, 512u})
        all.push_back({96000, B, 48000.0, 1, 16});
    // 192 kHz: four times the frames, and the bin limit of data upsampled by 4.
    for (std::uint64_t length : {35664u, 384000u, 880980u})
        for (std::uint64_t B : {512u, 1024u})
            all.push_back({length, B, 192000.0, 4});
    return all;
}

// Short responses around the point where a stage starts to pay.
std::vector<Case> crossoverCases()
{
    std::vector<Case> all;
    for (std::uint64_t B : {64u, 512u, 1024u})
        for (std::uint64_t P : {16u, 24u, 32u, 48u, 64u, 96u, 128u, 192u})
            all.push_back({P * B, B, 48000.0, 1});
    return all;
}

std::vector<Case> pacedCases()
{
    return {{96000, 64, 48000.0, 1, 16}, {220245, 64, 48000.0, 1, 1}, {96000, 64, 48000.0, 1, 1}};
}

const char* const kinds[] = {"halvox", "uniform", "zita", "zita-nu"};

// Keeps each row's counters; with repetitions, the tables show the median.
class ComparisonReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            for (const char* counter : {"cpu_ms_per_audio_s", "worst_block_over_budget"}) {
                const auto it = run.counters.find(counter);
                if (it == run.counters.end())
                    continue;
                if (run.run_type == Run::RT_Iteration)
                    results[name + "#" + counter].push_back(it->second.value);
                else if (run.aggregate_name == "median")
                    medians[name + "#" + counter] = it->second.value;
            }
        }
    }

    void printComparison() const
    {
        std::printf("\nCPU ms per second of audio (process CPU clock, zita-convolver's threads included)\n");
        std::printf("%-34s %9s %9s %9s %9s %10s %10s %10s\n", "case", "halvox", "uniform", "zita", "zita-nu",
                    "zita-nu/hx", "zita/hx", "unif/hx");
        for (const Case& c : cases()) {
            const double h = value("halvox/" + c.key()), u = value("uniform/" + c.key()),
                         z = value("zita/" + c.key()), n = value("zita-nu/" + c.key());
            if (!(h > 0.0))
                continue;
            std::printf("%-34s %9.3f %9.3f %9.3f %9.3f %9.2fx %9.2fx %9.2fx\n", c.key().c_str(), h, u, z, n, n / h,
                        z / h, u / h);
        }
        std::printf("\nWhere a stage pays: ours uniform against ours with the cheapest plan with stages; the\n"
                    "factory's choice (\"staged\" or \"uniform\") by its estimate\n");
        std::printf("%-34s %9s %9s %9s %10s\n", "case", "uniform", "staged", "unif/stg", "factory");
        for (const Case& c : crossoverCases()) {
            const double u = value("crossover-uniform/" + c.key()), g = value("crossover-staged/" + c.key());
            if (!(u > 0.0 && g > 0.0))
                continue;
            const bool staged = !halvox::velk::choosePartitionPlan(c.blockSize, c.partitions(), 1).stages.empty();
            std::printf("%-34s %9.3f %9.3f %8.2fx %10s\n", c.key().c_str(), u, g, u / g, staged ? "staged" : "uniform");
        }
        std::printf("\nPaced at real time (%.0f s): CPU ms per audio second and the slowest block over its budget\n",
                    pacedSeconds);
        for (const Case& c : pacedCases())
            for (const char* kind : kinds) {
                const std::string name = std::string("paced/") + kind + "/" + c.key();
                const double cpu = value(name), worst = value(name, "worst_block_over_budget");
                if (cpu > 0.0)
                    std::printf("%-44s %9.3f ms/s  worst %6.3f\n", name.c_str(), cpu, worst);
            }
    }

private:
    double value(const std::string& name, const char* counter = "cpu_ms_per_audio_s") const
    {
        const std::string key = name + "#" + counter;
        if (const auto m = medians.find(key); m != medians.end())
            return m->second;
        const auto r = results.find(key);
        return r == results.end() || r->second.empty() ? 0.0 : median(r->second);
    }

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t mid = values.size() / 2;
        return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
    }

    std::map<std::string, std::vector<double>> results;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The rows of one case run side by side, so that the machine's load meets them alike.
    for (const Case& c : cases())
        for (const char* kind : kinds) {
            if (c.binLimitDivisor != 1 && std::string(kind) == "uniform")
                continue; // the band-limited convolution is uniform anyway
            // Wall time decides the iteration count: zita-convolver's main thread mostly waits.
            benchmark::RegisterBenchmark((std::string(kind) + "/" + c.key()).c_str(), benchFree, kind, c)
                ->UseRealTime();
        }
    for (const Case& c : crossoverCases())
        for (const char* kind : {"uniform", "staged"})
            benchmark::RegisterBenchmark((std::string("crossover-") + kind + "/" + c.key()).c_str(), benchFree, kind,
                                         c)
                ->UseRealTime();
    for (const Case& c : pacedCases())
        for (const char* kind : {"halvox", "zita-nu"})
            benchmark::RegisterBenchmark((std::string("paced/") + kind + "/" + c.key()).c_str(), benchPaced, kind, c)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    ComparisonReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
