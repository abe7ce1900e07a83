#include "engine/EngineFactory.h"
#include "engine/EngineManager.h"

#include "engine/EngineFakes.h"
#include "parameters/ParameterSet.h"
#include "support/AllocationCounter.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace halvox;
using namespace halvox::velk;
using namespace halvox::test;
using namespace std::chrono_literals;

namespace {
// Keeps the test's own allocations from being optimised away.
void* volatile keep = nullptr;
} // namespace

TEST(AllocationCounter, CountsOnlyOnTheCountingThread)
{
    std::uint64_t counted = 0;
    {
        AllocationCounter counter;
        auto p = std::make_unique<int>(1);
        keep = p.get();
        auto q = std::make_unique<double[]>(3);
        keep = q.get();
        counted = counter.count();
    }
    EXPECT_EQ(counted, 2u);

    // Stage 1 is set once the counter exists and stage 2 once the other thread has allocated, so
    // that allocation falls within the counter's lifetime. The thread is created beforehand
    // because starting it may allocate here.
    std::atomic<int> stage{0};
    std::thread other([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        auto r = std::make_unique<int>(2);
        keep = r.get();
        stage.store(2);
    });
    std::uint64_t fromOther = 0;
    {
        AllocationCounter counter;
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        fromOther = counter.count();
    }
    other.join();
    EXPECT_EQ(fromOther, 0u) << "another thread's allocations are not counted";
}

TEST(EngineManager, AudioThreadAllocatesNothingAcrossARebuildAndItsCrossFade)
{
    ParameterSet parameters;
    parameters.setReverbEnabled(true, false); // reverb path included
    boost::any clarity = 0;
    FakeHrir hrir;
    Lifetimes lifetimes;
    std::string folder = "/data";
    EngineManager manager(std::make_unique<EngineFactory>(100, std::make_unique<FakeProcessorFactory>(nullptr, &lifetimes),
                                                          std::make_unique<FakeReverbFilterFactory>(), hrir, parameters,
                                                          clarity),
                          parameters);
    manager.prepare(512, 48000.0, 2, folder);
    const int firstEngine = lifetimes.alive.load(); // direct paths, input stage, reverb and filter

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> blocks{0};
    auto audio = std::async(std::launch::async, [&] {
        AudioThreadScope scope;
        MultichannelBuffer host(2, 1500);
        AllocationCounter counter;
        std::uint64_t n = 0;
        while (!stop.load()) {
            // Host blocks of varying length, some beyond B.
            const std::uint64_t frames = n % 7 == 6 ? 1500 : 100 + (n * 37) % 411;
            auto in = MultichannelBuffer::borrow(host.getChannels(), 2, frames);
            auto out = MultichannelBuffer::borrow(host.getChannels(), 2, frames);
            host.getChannel(0)[0] = 0.5f;
            manager.process(in, out);
            ++n;
            blocks.store(n);
            std::this_thread::sleep_for(2ms);
        }
        return counter.count();
    });

    ASSERT_TRUE(eventually([&] { return blocks.load() >= 20; }));
    parameters.setOutputFormat(OutputFormat(IOutputFormat::Ambix1), true);
    // The rebuild, the blend on the audio thread and the disposal of the first engine.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (lifetimes.destroyed.load() < firstEngine && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    const auto seen = blocks.load();
    while (blocks.load() < seen + 20 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    stop = true;
    const auto allocations = audio.get();

    EXPECT_EQ(lifetimes.destroyed, firstEngine) << "the first engine went after the blend";
    EXPECT_EQ(lifetimes.destroyedOnAudioThread, 0);
    EXPECT_EQ(allocations, 0u);
}
