// How long a host's prepare takes while the engine manager's worker is inside a rebuild (a
// structural change being built), against a prepare with the worker idle. A prepare builds
// its own engine, so both take about one build; a prepare that waited for the worker would
// take a rebuild more. The engines are the real ones on the data files, in the rooms whose
// responses take longest to read and transform. Reads the data files from
// HALVOX_TEST_DATA_DIR or HALVOX_DATA_DIR, else from /opt/Orlem/HalvoxKORVO2.

#include "BenchData.h"
#include "engine/EngineFactory.h"
#include "engine/EngineManager.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "spatial/SpatialProcessorFactory.h"
#include "reverb/ReverbFilter.h"

#include <benchmark/benchmark.h>
#include <boost/any.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace halvox::velk;
using halvox::bench::dataFolder;
using halvox::bench::hrirSet;
using Clock = std::chrono::steady_clock;

// The real factory, telling when a rebuild on the worker begins and ends.
class WatchedFactory : public halvox::IEngineFactory {
public:
    explicit WatchedFactory(std::unique_ptr<halvox::IEngineFactory> real) : real(std::move(real)) {}

    void create(std::unique_ptr<IEngine>& out, std::uint64_t b, double rate, std::uint64_t inputs,
                const std::string& folder) override
    {
        real->create(out, b, rate, inputs, folder);
    }
    void createCrossfaded(std::unique_ptr<IEngine>& out, std::shared_ptr<IEngine> running, std::uint64_t b,
                          double rate, std::uint64_t inputs, const std::string& folder) override
    {
        set(true);
        const auto t0 = Clock::now();
        try {
            real->createCrossfaded(out, std::move(running), b, rate, inputs, folder);
        } catch (...) {
        }
        lastRebuildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        set(false);
    }

    void waitUntilBuilding(bool building)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return inside == building; });
    }
    double lastRebuildMs = 0.0; // read after the rebuild ended

private:
    void set(bool building)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            inside = building;
        }
        changed.notify_all();
    }

    std::unique_ptr<halvox::IEngineFactory> real;
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
};

void prepareWhileRebuilding(benchmark::State& state, VirtualAcoustics::Type roomA, VirtualAcoustics::Type roomB,
                            double rate, bool duringRebuild)
{
    const std::string folder = dataFolder();
    ParameterSet parameters;
    parameters.setOutputFormat(OutputFormat(IOutputFormat::Binaural), false);
    parameters.setRoomType(roomA, false);
    const boost::any clarity = ExtraParameterSet(ClarityValue(0.0f));
    auto watched = std::make_unique<WatchedFactory>(std::make_unique<halvox::EngineFactory>(
        100, std::make_unique<SpatialProcessorFactory>(), std::make_unique<ReverbFilterFactory>(), hrirSet(),
        parameters, clarity));
    WatchedFactory& factory = *watched;
    EngineManager manager(std::move(watched), parameters);
    const std::uint64_t b = 1024;
    manager.prepare(b, rate, 1, folder);

    double longestMs = 0.0;
    double rebuildMs = 0.0;
    bool flip = false;
    for (auto _ : state) {
        if (duringRebuild) {
            flip = !flip;
            parameters.setRoomType(flip ? roomB : roomA, true);
            factory.waitUntilBuilding(true);
        }
        const auto t0 = Clock::now();
        manager.prepare(b, rate, 1, folder);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        longestMs = std::max(longestMs, ms);
        if (duringRebuild) {
            factory.waitUntilBuilding(false);
            rebuildMs = std::max(rebuildMs, factory.lastRebuildMs);
        }
    }
    state.counters["longest_prepare_ms"] = longestMs;
    if (duringRebuild)
        state.counters["longest_rebuild_ms"] = rebuildMs;
}

void registerRow(const char* name, VirtualAcoustics::Type a, VirtualAcoustics::Type b, double rate)
{
    for (bool during : {false, true})
        benchmark::RegisterBenchmark((std::string(name) + (during ? "/during-rebuild" : "/worker-idle")).c_str(),
                                     prepareWhileRebuilding, a, b, rate, during)
            ->Iterations(8)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (!halvox::bench::haveDataFiles("EngineManagerBench"))
        return 1;
    registerRow("binaural/Cathedral-Church/48000", VirtualAcoustics::Cathedral, VirtualAcoustics::Church, 48000.0);
    registerRow("binaural/Cathedral-Church/192000", VirtualAcoustics::Cathedral, VirtualAcoustics::Church, 192000.0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
