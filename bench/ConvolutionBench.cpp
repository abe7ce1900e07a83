// One channel of partitioned convolution, ours against zita-convolver's uniform engine at the
// same partition size, response and input. Each row reports CPU milliseconds per second of
// audio; a table of both engines and their ratio follows the run.

#include "convolution/ConvolutionFactory.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sched.h>
#include <stdexcept>
#include <string>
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

    std::uint64_t partitions() const { return (responseLength + blockSize - 1) / blockSize; }
    std::string key() const
    {
        return "ir:" + std::to_string(responseLength) + "/B:" + std::to_string(blockSize) +
               "/fs:" + std::to_string(static_cast<int>(sampleRate));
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

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU milliseconds spent per second of audio, from this thread's CPU clock over the loop.
void setCounters(benchmark::State& state, const Case& c, double cpuSeconds)
{
    const double audioSeconds = static_cast<double>(state.iterations() * c.blockSize) / c.sampleRate;
    state.counters["cpu_ms_per_audio_s"] = benchmark::Counter(1000.0 * cpuSeconds / audioSeconds);
}

void benchHalvox(benchmark::State& state, Case c)
{
    const std::vector<float> response = makeResponse(c.responseLength, 1);
    std::unique_ptr<IConvolution> convolution;
    ConvolutionFactory().create(convolution, c.sampleRate, c.blockSize, c.partitions(), c.binLimitDivisor);
    std::vector<float> padded(c.partitions() * c.blockSize, 0.0f);
    std::copy(response.begin(), response.end(), padded.begin());
    convolution->setImpulseResponse({padded.data(), padded.size()});

    const std::vector<float>& in = input();
    std::vector<float> out(c.blockSize);
    std::uint64_t position = 0;
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        if (position + c.blockSize > in.size())
            position = 0;
        convolution->process({const_cast<float*>(in.data() + position), c.blockSize}, {out.data(), c.blockSize});
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        position += c.blockSize;
    }
    setCounters(state, c, threadCpuSeconds() - start);
}

void benchZita(benchmark::State& state, Case c)
{
    std::vector<float> response = makeResponse(c.responseLength, 1);
    Convproc zita;
    // zita's fastest settings: measured FFTW plans and its vectorised multiply-accumulate.
    zita.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    const auto length = static_cast<std::uint32_t>(c.responseLength);
    const auto B = static_cast<std::uint32_t>(c.blockSize);
    // Smallest and largest partition equal to the quantum: one uniform level, processed
    // synchronously in this thread, so its CPU time is measured here.
    if (zita.configure(1, 1, length, B, B, B, 1.0f) != 0 ||
        zita.impdata_create(0, 0, 1, response.data(), 0, static_cast<std::int32_t>(length)) != 0 ||
        zita.start_process(0, SCHED_OTHER) != 0) {
        state.SkipWithError("zita-convolver refused the configuration");
        return;
    }

    const std::vector<float>& in = input();
    std::uint64_t position = 0;
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        if (position + c.blockSize > in.size())
            position = 0;
        std::memcpy(zita.inpdata(0), in.data() + position, c.blockSize * sizeof(float));
        zita.process(true);
        benchmark::DoNotOptimize(zita.outdata(0));
        benchmark::ClobberMemory();
        position += c.blockSize;
    }
    const double cpuSeconds = threadCpuSeconds() - start;
    zita.stop_process();
    zita.cleanup();
    setCounters(state, c, cpuSeconds);
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (std::uint64_t length : {8916u, 96000u, 220245u})
        for (std::uint64_t B : {64u, 512u, 1024u})
            all.push_back({length, B, 48000.0, 1});
    // 192 kHz: four times the frames, and the bin limit of data upsampled by 4.
    for (std::uint64_t length : {35664u, 384000u, 880980u})
        for (std::uint64_t B : {512u, 1024u})
            all.push_back({length, B, 192000.0, 4});
    return all;
}

// Prints every run as the console does and keeps the CPU time per audio second of each; with
// repetitions, the table shows the median.
class ComparisonReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const auto it = run.counters.find("cpu_ms_per_audio_s");
            if (it == run.counters.end())
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration)
                results[name].push_back(it->second.value);
            else if (run.aggregate_name == "median")
                medians[name] = it->second.value;
        }
    }

    void printComparison(const std::vector<Case>& all) const
    {
        std::printf("\n%-28s %14s %14s %8s\n", "case", "halvox ms/s", "zita ms/s", "ratio");
        for (const Case& c : all) {
            const double a = value("halvox/" + c.key()), b = value("zita/" + c.key());
            if (!(a > 0.0 && b > 0.0))
                continue;
            std::printf("%-28s %14.3f %14.3f %7.2fx\n", c.key().c_str(), a, b, b / a);
        }
    }

private:
    // The median aggregate when Google Benchmark computed one, else the median of the runs.
    double value(const std::string& name) const
    {
        if (const auto m = medians.find(name); m != medians.end())
            return m->second;
        const auto r = results.find(name);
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
    const std::vector<Case> all = cases();
    for (const Case& c : all) {
        benchmark::RegisterBenchmark(("halvox/" + c.key()).c_str(), benchHalvox, c);
        benchmark::RegisterBenchmark(("zita/" + c.key()).c_str(), benchZita, c);
    }
    ComparisonReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison(all);
    benchmark::Shutdown();
    return 0;
}
