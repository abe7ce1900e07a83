// One engine rendering noise, as a host drives it: CPU time per second of audio and the worst
// host block against its real-time budget, for the output formats and rooms that cost the
// most. Every case builds new engines and counts their first blocks; the automated cases also
// change the room size in every host block; the "x8" cases run eight engines one after the
// other in every host block, as a host with eight instances on one core. Every case runs twice
// side by side, with the convolutions as the factory makes them and with every convolution
// forced uniform (as before partitions grew), so that the two meet the same machine load.
// Reads the data files from HALVOX_TEST_DATA_DIR or HALVOX_DATA_DIR, else from
// /opt/Orlem/HalvoxKORVO2. A table of all cases follows the run.

#include "BenchData.h"
#include "convolution/ConvolutionFactory.h"
#include "engine/EngineFactory.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "reverb/ReverbFilter.h"
#include "spatial/SpatialProcessorFactory.h"

#include <benchmark/benchmark.h>
#include <boost/any.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <vector>
#include <xmmintrin.h>

namespace {

using namespace halvox::velk;
using halvox::bench::dataFolder;
using halvox::bench::hrirSet;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Case {
    const char* formatName;
    IOutputFormat::Format format;
    const char* roomName;
    VirtualAcoustics::Type room;
    std::uint64_t hostBlock;
    double rate;
    bool automated;          // a new room size in every host block
    bool reflections = true; // off only in the rows that show what the reflections cost
    int instances = 1;

    std::string name() const
    {
        return std::string(formatName) + "/" + roomName + (reflections ? "" : " (no reflections)") + "/" +
            std::to_string(hostBlock) + "/" + std::to_string(static_cast<int>(rate)) +
            (automated ? "/room-size-automated" : "/steady") +
            (instances > 1 ? "/x" + std::to_string(instances) : "");
    }
    // The same case with one instance.
    Case single() const
    {
        Case c = *this;
        c.instances = 1;
        return c;
    }
};

struct Result {
    double cpuShare = 0;       // CPU seconds per second of audio (all instances)
    double worstWall = 0;      // worst host block, wall clock, / budget
    double worstCpu = 0;       // the same on the thread's CPU clock
    double firstWall = 0;      // worst of the blocks up to the first processed one of a new engine
    double buildMs = 0;        // building the engine, off the audio thread
};

struct Results {
    Result grown;   // the convolutions as the factory makes them
    Result uniform; // every convolution uniform
};

std::map<std::string, Results>& results()
{
    static std::map<std::string, Results> r;
    return r;
}

constexpr double secondsOfAudio = 5.0;
constexpr int newEngines = 3;
// Other work on the machine stretches single blocks now and then: every figure is the best of
// this many runs of the case (CPU share: their median).
constexpr int runs = 3;

Result render(const Case& c)
{
    const std::string folder = dataFolder();
    ParameterSet parameters;
    parameters.setOutputFormat(OutputFormat(c.format), false);
    parameters.setRoomType(c.room, false);
    parameters.setReflectionsEnabled(c.reflections, false);
    const boost::any clarity = ExtraParameterSet(ClarityValue(0.0f));
    halvox::EngineFactory factory(100, std::make_unique<SpatialProcessorFactory>(),
                                  std::make_unique<ReverbFilterFactory>(), hrirSet(), parameters, clarity);

    std::uint64_t blockSize = 1;
    while (blockSize <= c.hostBlock)
        blockSize *= 2;
    const double budget = static_cast<double>(c.hostBlock) / c.rate;
    const std::uint64_t channels = OutputFormat(c.format).numChannels();

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    MultichannelBuffer input(1, c.hostBlock), output(channels, c.hostBlock);

    Result result;
    for (int build = 0; build < newEngines; ++build) {
        std::vector<std::unique_ptr<IEngine>> engines(static_cast<std::size_t>(c.instances));
        parameters.setRoomSize(100.0f, false);
        const double t0 = wallSeconds();
        for (auto& engine : engines)
            factory.create(engine, blockSize, c.rate, 1, folder);
        result.buildMs = std::max(result.buildMs, 1000.0 * (wallSeconds() - t0) / c.instances);

        const auto calls = static_cast<std::uint64_t>(secondsOfAudio * c.rate / static_cast<double>(c.hostBlock));
        const std::uint64_t firstCalls = blockSize / c.hostBlock + 1;
        double cpu = 0.0;
        for (std::uint64_t call = 0; call < calls; ++call) {
            if (c.automated)
                parameters.setRoomSize(50.0f + static_cast<float>((call * 37) % 101) * 0.5f, false);
            for (float& x : input.getChannelView(0))
                x = noise(rng);
            const double w0 = wallSeconds(), c0 = threadSeconds();
            for (auto& engine : engines)
                engine->process(input, output);
            const double c1 = threadSeconds(), w1 = wallSeconds();
            benchmark::DoNotOptimize(output.getChannel(0));
            cpu += c1 - c0;
            result.worstWall = std::max(result.worstWall, (w1 - w0) / budget);
            result.worstCpu = std::max(result.worstCpu, (c1 - c0) / budget);
            if (call < firstCalls)
                result.firstWall = std::max(result.firstWall, (w1 - w0) / budget);
            // Later builds only measure their first blocks.
            if (build > 0 && call + 1 >= firstCalls)
                break;
        }
        if (build == 0)
            result.cpuShare = cpu / secondsOfAudio;
    }
    return result;
}

// The worst blocks over all runs; the CPU share and build time their medians.
Result combine(const std::vector<Result>& all)
{
    Result r;
    std::vector<double> shares, builds;
    for (const Result& one : all) {
        r.worstWall = std::max(r.worstWall, one.worstWall);
        r.worstCpu = std::max(r.worstCpu, one.worstCpu);
        r.firstWall = std::max(r.firstWall, one.firstWall);
        shares.push_back(one.cpuShare);
        builds.push_back(one.buildMs);
    }
    std::sort(shares.begin(), shares.end());
    std::sort(builds.begin(), builds.end());
    r.cpuShare = shares[shares.size() / 2];
    r.buildMs = builds[builds.size() / 2];
    return r;
}

// Runs with grown and with uniform convolutions alternate, so that both meet the same load.
Results compareRuns(const Case& c)
{
    std::vector<Result> grown, uniform;
    for (int i = 0; i < runs; ++i) {
        ConvolutionFactory::setUniformOnly(false);
        grown.push_back(render(c));
        ConvolutionFactory::setUniformOnly(true);
        uniform.push_back(render(c));
    }
    ConvolutionFactory::setUniformOnly(false);
    return {combine(grown), combine(uniform)};
}

void run(benchmark::State& state, Case c)
{
    // As the plug-in's audio path does for every block: flush denormals to zero.
    const unsigned int savedMode = _mm_getcsr();
    _mm_setcsr(savedMode | 0x8040);
    for (auto _ : state) {
        try {
            const Results r = compareRuns(c);
            results()[c.name()] = r;
            state.counters["cpu_per_audio_s"] = r.grown.cpuShare;
            state.counters["worst_block_over_budget"] = r.grown.worstWall;
            state.counters["uniform_cpu_per_audio_s"] = r.uniform.cpuShare;
            state.counters["uniform_worst_block_over_budget"] = r.uniform.worstWall;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    _mm_setcsr(savedMode);
}

std::vector<Case> cases()
{
    struct Format {
        const char* name;
        IOutputFormat::Format id;
    };
    struct Room {
        const char* name;
        VirtualAcoustics::Type type;
    };
    const Format formats[] = {{"binaural", IOutputFormat::Binaural},
                              {"ambix3", IOutputFormat::Ambix3},
                              {"7.1.4", IOutputFormat::Format{40}},
                              {"stereo", IOutputFormat::Stereo}};
    const Room rooms[] = {{"Direct Signal", VirtualAcoustics::DirectSignal},
                          {"Medium Recording Hall", VirtualAcoustics::MediumRecordingHall}, // the default
                          {"Warehouse", VirtualAcoustics::Warehouse}};
    std::vector<Case> all;
    for (const bool automated : {false, true})
        for (const std::uint64_t block : {32u, 64u, 512u})
            for (const auto& f : formats)
                for (const auto& r : rooms)
                    all.push_back({f.name, f.id, r.name, r.type, block, 48000.0, automated});
    for (const bool automated : {false, true})
        all.push_back({"binaural", IOutputFormat::Binaural, "Warehouse", VirtualAcoustics::Warehouse, 512, 192000.0,
                       automated});
    // The binaural rows without early reflections: the direct path and the reverb alone.
    for (const std::uint64_t block : {64u, 512u})
        all.push_back({"binaural", IOutputFormat::Binaural, "Medium Recording Hall",
                       VirtualAcoustics::MediumRecordingHall, block, 48000.0, false, false});
    for (const bool automated : {false, true})
        all.push_back({"binaural", IOutputFormat::Binaural, "Warehouse", VirtualAcoustics::Warehouse, 64, 48000.0,
                       automated, false});
    for (const bool automated : {false, true})
        all.push_back({"binaural", IOutputFormat::Binaural, "Warehouse", VirtualAcoustics::Warehouse, 512, 192000.0,
                       automated, false});
    // Eight instances on one core: what the caches they share cost each of them.
    for (const std::uint64_t block : {64u, 512u})
        for (const auto& r : rooms)
            if (r.type != VirtualAcoustics::DirectSignal)
                all.push_back({"binaural", IOutputFormat::Binaural, r.name, r.type, block, 48000.0, false, true, 8});
    return all;
}

void printTable()
{
    if (results().empty())
        return;
    std::printf("\n%-72s %8s %9s %9s %8s %9s %9s %8s %8s\n", "case (format/room/host block/rate/room size)", "CPU %",
                "worst/bud", "first/bud", "build ms", "unif CPU%", "unif wst", "unif/new", "per eng");
    for (const auto& c : cases()) {
        const auto it = results().find(c.name());
        if (it == results().end())
            continue;
        const Result& r = it->second.grown;
        const Result& u = it->second.uniform;
        // Eight instances: the cost per engine against one engine's in the same case.
        std::string perEngine = "";
        if (c.instances > 1)
            if (const auto one = results().find(c.single().name()); one != results().end())
                perEngine = std::to_string(r.cpuShare / c.instances / one->second.grown.cpuShare).substr(0, 5) + "x";
        std::printf("%-72s %8.2f %9.3f %9.3f %8.1f %9.2f %9.3f %7.2fx %8s\n", c.name().c_str(), 100.0 * r.cpuShare,
                    r.worstWall, r.firstWall, r.buildMs, 100.0 * u.cpuShare, u.worstWall, u.cpuShare / r.cpuShare,
                    perEngine.c_str());
    }
    std::printf("\nCPU %%: CPU time per second of audio (all instances of a row). worst/bud: the slowest host block\n"
                "(wall clock) over its duration, the worst of all runs; first/bud: the slowest of the blocks up to the\n"
                "first one a new engine processes (worst of %d new engines per run); build ms: building one engine.\n"
                "unif: the same with every convolution uniform, run alternately with the others; unif/new: its CPU\n"
                "over the new one's. per eng: an x8 row's CPU per engine over the one-engine row's. %d runs of %.0f s\n"
                "of audio each (CPU %%: the median).\n",
                newEngines, runs, secondsOfAudio);
}

} // namespace

int main(int argc, char** argv)
{
    if (!halvox::bench::haveDataFiles("EngineBench"))
        return 1;
    for (const auto& c : cases())
        benchmark::RegisterBenchmark(c.name().c_str(), run, c)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
