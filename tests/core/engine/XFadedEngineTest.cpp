/*
 * Checks the engine that blends from an old engine to a new one and then gets rid of the old one
 * on a background task. Constant engines make the blend weight readable from the output, and a
 * recording sleep shows what the task does between its checks. The rig owns the logs and counters,
 * so it has to be declared before the engine that refers to them. Tests drive process on the
 * calling thread and poll for what the task does on its own.
 */
#include "engine/XFadedEngine.h"

#include "engine/EngineFakes.h"
#include "engine/Fade.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace halvox::velk;
using namespace halvox::test;
using namespace std::chrono_literals;

namespace {

// What the disposal task did with its sleep. Outlives the sleep, which the engine owns.
struct SleepLog {
    // Guards the fields below, which the test and the disposal task touch from different threads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int64_t> durations;
    int wakes = 0;
    // Stays true once set, so a sleep that begins after the wake returns at once instead of
    // missing it.
    bool woken = false;
};

// Sleeps briefly (or until woken, when asked to) and notes every call.
class RecordingSleep : public tamb::ISleep {
public:
    RecordingSleep(SleepLog& log, bool untilWoken) : log(log), untilWoken(untilWoken) {}
    // Notes the request before waiting, so a test can see that a sleep has begun while it is still
    // in progress. Waiting releases the mutex, which lets wake and the test in. The result is true
    // when the time ran out and false after a wake; the requested length is logged but not slept.
    bool sleepFor(const std::int64_t& ms) override
    {
        std::unique_lock<std::mutex> lock(log.mutex);
        log.durations.push_back(ms);
        log.changed.notify_all();
        if (untilWoken)
            log.changed.wait(lock, [this] { return log.woken; });
        else
            log.changed.wait_for(lock, 1ms, [this] { return log.woken; });
        return !log.woken;
    }
    void wake() override
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        ++log.wakes;
        log.woken = true;
        log.changed.notify_all();
    }

private:
    SleepLog& log;
    const bool untilWoken;
};

struct Rig {
    SleepLog log;
    Lifetimes oldLives;
    Lifetimes newLives;
    int starts = 0;

    // The old engine plays 10 + c on channel c and the new one 20 + c. Without withOld the old
    // engine is a null pointer. The blend lasts 100 ms, which is 4800 frames at the default rate.
    std::unique_ptr<XFadedEngine> make(std::uint64_t oldChannels, std::uint64_t newChannels, bool sleepUntilWoken,
                                       bool withOld = true, double rate = 48000.0)
    {
        std::shared_ptr<IEngine> old;
        if (withOld)
            old = std::make_shared<ConstantEngine>(10.0f, oldChannels, &oldLives);
        return std::make_unique<XFadedEngine>(std::move(old), std::make_unique<ConstantEngine>(20.0f, newChannels, &newLives),
                                              512, rate, 100, std::make_unique<RecordingSleep>(log, sleepUntilWoken),
                                              [this] { ++starts; }, FadeFactory{});
    }
};

// Runs the engine over blocks of a host buffer and returns channel c of every frame.
std::vector<std::vector<float>> run(IEngine& engine, std::uint64_t channels, std::uint64_t frames,
                                    std::uint64_t block)
{
    std::vector<std::vector<float>> out(channels);
    MultichannelBuffer host(channels, block);
    // Works in whole blocks, so the result can be longer than asked for: 5410 frames in blocks of
    // 100 give 5500.
    for (std::uint64_t done = 0; done < frames; done += block) {
        host.clear();
        // Input and output borrow the same memory, with the input limited to channel 0, so the
        // engine runs in place.
        const auto in = MultichannelBuffer::borrow(host.getChannels(), 1, block);
        auto o = MultichannelBuffer::borrow(host.getChannels(), channels, block);
        engine.process(in, o);
        for (std::uint64_t c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), host.getChannel(c), host.getChannel(c) + block);
    }
    return out;
}

} // namespace

struct BlendCase {
    double rate;
    std::uint64_t steps; // frames of a 100 ms blend
    std::uint64_t block;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.rate << " Hz, blocks of " << c.block; }

class XFadedEngineBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(XFadedEngineBlend, MovesLinearlyFromOldToNewOver100Milliseconds)
{
    const auto p = GetParam();
    Rig rig;
    auto engine = rig.make(2, 2, false, true, p.rate);
    // Ten blocks beyond the blend leave room to check the steady state after it.
    const auto out = run(*engine, 2, p.steps + 10 * p.block, p.block);

    // Old plays 10 + c, new 20 + c; the new engine's weight starts at one step.
    std::uint64_t end = 0;
    // The first frame at exactly 20 marks where the new engine is on its own.
    while (end < out[0].size() && out[0][end] != 20.0f)
        ++end;
    // Rounding in the accumulated weight may move the end by one frame either way: 4799 to 4801
    // for 4800 steps.
    EXPECT_LE(end, p.steps + 1);
    EXPECT_GE(end + 1, p.steps);
    for (std::uint64_t i = 0; i < end; ++i) {
        // At 4800 steps frame 0 has weight 1/4800, and frame 2399 has 0.5, which puts channel 0 at
        // 15.
        const float g = static_cast<float>(i + 1) / static_cast<float>(p.steps);
        ASSERT_NEAR(out[0][i], 10.0f + 10.0f * g, 2e-3f) << i;
        ASSERT_NEAR(out[1][i], 11.0f + 10.0f * g, 2e-3f) << i;
        if (i > 0) {
            ASSERT_GT(out[0][i], out[0][i - 1]) << i;
        }
    }
    // No tolerance here: after the blend the new engine's samples must come through unscaled.
    for (std::uint64_t i = end; i < out[0].size(); ++i) {
        ASSERT_EQ(out[0][i], 20.0f) << i;
        ASSERT_EQ(out[1][i], 21.0f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, XFadedEngineBlend,
                         testing::Values(BlendCase{48000.0, 4800, 480}, BlendCase{44100.0, 4410, 100},
                                         BlendCase{96000.0, 9600, 512}, BlendCase{48000.0, 4800, 1}));

TEST(XFadedEngine, ChannelsTheOldEngineLacksFadeInFromSilence)
{
    Rig rig;
    auto engine = rig.make(1, 3, false);
    const auto out = run(*engine, 3, 6000, 500);
    // Stops 100 frames short of the blend's end, so the exact last frame does not matter here.
    for (std::uint64_t i = 0; i < 4700; ++i) {
        const float g = static_cast<float>(i + 1) / 4800.0f;
        ASSERT_NEAR(out[0][i], 10.0f + 10.0f * g, 2e-3f) << i;
        // The old engine has one channel, so channels 1 and 2 are the new engine's 21 and 22 times
        // the weight alone.
        ASSERT_NEAR(out[1][i], 21.0f * g, 2e-3f) << i;
        ASSERT_NEAR(out[2][i], 22.0f * g, 2e-3f) << i;
    }
    EXPECT_EQ(out[1].back(), 21.0f);
    EXPECT_EQ(out[2].back(), 22.0f);
    EXPECT_EQ(engine->getNumOutputChannels(), 3u);
}

TEST(XFadedEngine, CallsTheStartCallbackOnceWhenTheOldEngineFirstRuns)
{
    Rig rig;
    auto engine = rig.make(2, 2, false);
    EXPECT_EQ(rig.starts, 0);
    // Ten blocks run, so a callback made per block would count 10.
    run(*engine, 2, 1000, 100);
    EXPECT_EQ(rig.starts, 1);
}

TEST(XFadedEngine, DisposalTaskDropsTheOldEngineOffTheAudioThreadOnceTheBlendIsOver)
{
    Rig rig;
    auto engine = rig.make(2, 2, false);
    {
        AudioThreadScope audio;
        run(*engine, 2, 2400, 480); // half way
    }
    // While the blend runs the task only sleeps, in steps of the cross-fade length.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(rig.log.mutex);
        return rig.log.durations.size() >= 3;
    }));
    EXPECT_EQ(rig.oldLives.alive, 1);
    {
        AudioThreadScope audio;
        // The second 2400 frames bring the total to 4800, the full 100 ms at 48 kHz.
        run(*engine, 2, 2400, 480); // blend complete
    }
    ASSERT_TRUE(eventually([&] { return rig.oldLives.alive == 0; }));
    EXPECT_EQ(rig.oldLives.destroyedOnAudioThread, 0);
    {
        // The lock keeps the list still while it is read, as the task may not have finished with
        // the log.
        std::lock_guard<std::mutex> lock(rig.log.mutex);
        for (auto d : rig.log.durations)
            EXPECT_EQ(d, 100);
    }
    // The new engine plays on alone.
    const auto out = run(*engine, 2, 960, 480);
    for (float x : out[0])
        ASSERT_EQ(x, 20.0f);
    EXPECT_EQ(rig.newLives.alive, 1);
}

TEST(XFadedEngine, DestructionDuringTheBlendWakesTheTaskAndWaitsForIt)
{
    Rig rig;
    // This sleep ends on a wake and never by time, so the reset below would hang if the engine did
    // not wake its task.
    auto engine = rig.make(2, 2, true);
    run(*engine, 2, 960, 480);
    // Waits until the task is inside its sleep, so destruction meets a sleeping task.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(rig.log.mutex);
        return !rig.log.durations.empty();
    }));
    engine.reset();
    // Read without the lock, which is sound only if the task has ended by the time reset returns.
    EXPECT_EQ(rig.log.wakes, 1);
    EXPECT_EQ(rig.oldLives.alive, 0);
    EXPECT_EQ(rig.newLives.alive, 0);
}

TEST(XFadedEngine, WithoutAnOldEngineOnlyTheNewOnePlays)
{
    Rig rig;
    auto engine = rig.make(0, 2, false, false);
    const auto out = run(*engine, 2, 1000, 100);
    for (float x : out[0])
        ASSERT_EQ(x, 20.0f);
    EXPECT_EQ(rig.starts, 0);
    engine.reset();
    EXPECT_TRUE(rig.log.durations.empty()) << "no disposal task without an old engine";
}

TEST(XFadedEngine, WithoutANewEngineWritesNothing)
{
    SleepLog log;
    XFadedEngine engine(std::make_shared<ConstantEngine>(1.0f, 2), nullptr, 64, 48000.0, 100,
                        std::make_unique<RecordingSleep>(log, true), [] {}, FadeFactory{});
    EXPECT_EQ(engine.getNumOutputChannels(), 0u);
    MultichannelBuffer buffer(2, 64);
    // A marker in the shared buffer: any write, even of silence, would replace the 7.
    buffer.getChannel(0)[3] = 7.0f;
    engine.process(buffer, buffer);
    EXPECT_EQ(buffer.getChannel(0)[3], 7.0f);
}

TEST(XFadedEngine, ReadsTheInputBeforeTheNewEngineOverwritesIt)
{
    // In place, as the plug-in calls it: both engines must see the host's input.
    class EchoEngine : public IEngine {
    public:
        explicit EchoEngine(float gain) : gain(gain) {}
        void process(const MultichannelBuffer& input, MultichannelBuffer& output) override
        {
            for (std::uint64_t i = 0; i < input.getNumFrames(); ++i)
                output.getChannel(0)[i] = gain * input.getChannel(0)[i];
        }
        std::uint64_t getNumOutputChannels() const override { return 1; }
        const float gain;
    };
    SleepLog log;
    XFadedEngine engine(std::make_shared<EchoEngine>(1.0f), std::make_unique<EchoEngine>(3.0f), 8, 1000.0, 100,
                        std::make_unique<RecordingSleep>(log, false), [] {}, FadeFactory{});
    MultichannelBuffer buffer(1, 8);
    for (std::uint64_t i = 0; i < 8; ++i)
        buffer.getChannel(0)[i] = 1.0f;
    // Input and output are one buffer. If the new engine wrote its 3 before the old one had read,
    // the old one would echo 3 too and the first sample would be 3, not 0.03 + 0.99 = 1.02.
    engine.process(buffer, buffer);
    // step 0.01: the new engine's weight is 0.01, 0.02, ...
    for (std::uint64_t i = 0; i < 8; ++i) {
        const float g = 0.01f * static_cast<float>(i + 1);
        EXPECT_NEAR(buffer.getChannel(0)[i], 3.0f * g + (1.0f - g), 1e-5f) << i;
    }
}
