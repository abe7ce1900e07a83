#pragma once

#include "engine/EngineFactory.h"
#include "engine/Processors.h"
#include "parameters/IParameterSet.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace halvox::velk {

class IEngineManager {
public:
    virtual ~IEngineManager() = default;
    virtual void prepare(std::uint64_t blockSize, double sampleRate, std::uint64_t inputChannels,
                         std::string dataFolder) = 0;
    virtual void release() = 0;
    virtual void process(const MultichannelBuffer& input, MultichannelBuffer& output) = 0;
    virtual void setMuted(bool muted) = 0;
};

// Owns the engine factory and the current engine. prepare builds an engine synchronously;
// a structural change of the parameter set only raises a flag, and the worker, polling
// every half block, builds a cross-faded engine from the running one. The audio thread
// reads the current engine with an atomic load and never takes the mutex.
//
// No build runs under the mutex: it guards only the hand-over. A build copies what it reads
// (block size, rate, inputs, data folder of the engine it replaces) under the mutex, builds
// without it, and takes it again to publish. The worker publishes only when the engine it
// started from is still the current one, so a prepare or release during a rebuild wins and
// the rebuild is thrown away; a prepare never waits for a rebuild to finish.
class EngineManager : public IEngineManager, public IParameterSet::ReloadListener {
public:
    // The worker polls at least this often (100 ms), whatever block size and rate it has.
    static constexpr std::int64_t maxPollIntervalMicros = 100'000;

    EngineManager(std::unique_ptr<IEngineFactory> factory, IParameterSet& parameters);
    ~EngineManager() override;

    EngineManager(const EngineManager&) = delete;
    EngineManager& operator=(const EngineManager&) = delete;

    // Throws what building the engine throws. After a failure the previous engine keeps
    // playing only if block size, rate and input count are unchanged; otherwise the
    // output is silent until a prepare succeeds.
    void prepare(std::uint64_t blockSize, double sampleRate, std::uint64_t inputChannels,
                 std::string dataFolder) override;
    void release() override;
    // Audio thread. Host blocks of any length: longer ones are cut into blocks of B.
    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;
    void setMuted(bool muted) override;

    void onReloadRequired() override;

private:
    // What a build reads besides the parameter set: each build takes its own copy.
    struct Shape {
        std::uint64_t blockSize = 512;
        double sampleRate = 44100.0;
        std::uint64_t inputChannels = 0;
        std::string dataFolder;
    };

    void work();
    void rebuild(std::unique_lock<std::mutex>& lock);
    std::vector<std::shared_ptr<IEngine>> takeUnheardRetired();

    std::unique_ptr<IEngineFactory> factory;
    std::atomic<std::shared_ptr<IEngine>> current;
    Shape shape;                                // of the current engine; under the mutex
    std::atomic<std::uint64_t> blockSize{512};  // the audio thread cuts host blocks by it
    std::atomic<bool> reloadRequested{false};
    std::atomic<std::int64_t> pollIntervalMicros{0};
    std::atomic<bool> muted{false};
    std::atomic<bool> prepared{false};
    std::atomic<bool> running{true};
    std::mutex mutex;                   // hand-over only; no build runs under it
    std::condition_variable wakeWorker; // waited on with the mutex
    std::uint64_t prepares = 0;         // under the mutex
    std::vector<std::shared_ptr<IEngine>> retired; // replaced, unheard blends; under the mutex
    std::future<void> worker;
    IParameterSet& parameters;
};

} // namespace halvox::velk
