#include "engine/EngineManager.h"

#include "engine/EngineFakes.h"
#include "engine/Fade.h"
#include "support/Eventually.h"
#include "engine/XFadedEngine.h"
#include "parameters/ParameterSet.h"
#include "templates/Sleep.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace halvox;
using namespace halvox::velk;
using namespace halvox::test;
using namespace std::chrono_literals;

namespace {

const std::string dataFolder = "/data";

// What the manager asked its factory for; outlives the factory, which the manager owns.
struct Builds {
    std::atomic<int> creates{0};
    std::atomic<int> crossfades{0};
    std::atomic<int> failCreates{0};    // the next n creates throw
    std::atomic<int> failCrossfades{0}; // the next n cross-fades throw
    std::function<void()> duringCrossfade; // runs on the worker inside a rebuild
    std::atomic<float> nextValue{1.0f};    // each engine plays its own constant
    Lifetimes lifetimes;
    std::atomic<std::uint64_t> largestCall{0}; // frames of the longest engine call

    // The block size each engine (by the constant it plays) was built for.
    std::uint64_t blockOf(float value)
    {
        std::lock_guard<std::mutex> lock(shapesMutex);
        return blocks.count(value) ? blocks[value] : 0;
    }
    void built(float value, std::uint64_t b)
    {
        std::lock_guard<std::mutex> lock(shapesMutex);
        blocks[value] = b;
    }
    std::mutex shapesMutex;
    std::map<float, std::uint64_t> blocks;
};

// Engines that play a constant on two channels; cross-fades are the real XFadedEngine.
class CountingEngineFactory : public IEngineFactory {
public:
    explicit CountingEngineFactory(Builds& builds) : builds(builds) {}

    void create(std::unique_ptr<IEngine>& out, std::uint64_t b, double, std::uint64_t, const std::string&) override
    {
        ++builds.creates;
        if (builds.failCreates.load() > 0) {
            --builds.failCreates;
            throw std::runtime_error("Data files not found for the given sample rate");
        }
        out = make(b);
    }

    void createCrossfaded(std::unique_ptr<IEngine>& out, std::shared_ptr<IEngine> running, std::uint64_t b,
                          double rate, std::uint64_t, const std::string&) override
    {
        ++builds.crossfades;
        if (builds.duringCrossfade)
            builds.duringCrossfade();
        if (builds.failCrossfades.load() > 0) {
            --builds.failCrossfades;
            throw std::runtime_error("Wave file not readable");
        }
        out = std::make_unique<XFadedEngine>(std::move(running), make(b), b, rate, 100, std::make_unique<tamb::Sleep>(),
                                             [] {}, FadeFactory{});
    }

private:
    std::unique_ptr<IEngine> make(std::uint64_t b)
    {
        const float value = builds.nextValue.load();
        builds.nextValue.store(value + 1.0f);
        builds.built(value, b);
        return std::make_unique<ConstantEngine>(value, 2, &builds.lifetimes, &builds.largestCall);
    }

    Builds& builds;
};

struct Rig {
    ParameterSet parameters;
    Builds builds;
    std::atomic<int> flip{0};
    std::unique_ptr<EngineManager> manager =
        std::make_unique<EngineManager>(std::make_unique<CountingEngineFactory>(builds), parameters);

    // One structural change (the room type flips between two values).
    void change() { parameters.setRoomType(++flip % 2 ? VirtualAcoustics::Church : VirtualAcoustics::Chapel, true); }

    // Channel 0 of one host block of n frames (output pre-filled with NaN).
    std::vector<float> play(std::uint64_t n, std::uint64_t channels = 2)
    {
        MultichannelBuffer out(channels, n);
        for (std::uint64_t c = 0; c < channels; ++c)
            for (std::uint64_t i = 0; i < n; ++i)
                out.getChannel(c)[i] = std::numeric_limits<float>::quiet_NaN();
        MultichannelBuffer in(1, n);
        manager->process(in, out);
        last = std::vector<float>(out.getChannel(channels - 1), out.getChannel(channels - 1) + n);
        return {out.getChannel(0), out.getChannel(0) + n};
    }
    std::vector<float> last; // the last channel of the last block

    float level() { return play(1)[0]; }
};

bool allEqual(const std::vector<float>& x, float v)
{
    for (float s : x)
        if (!(s == v))
            return false;
    return true;
}

} // namespace

TEST(EngineManager, IsSilentAndBuildsNothingBeforeTheFirstPrepare)
{
    Rig rig;
    EXPECT_TRUE(allEqual(rig.play(64, 4), 0.0f));
    EXPECT_TRUE(allEqual(rig.last, 0.0f)) << "every output channel";
    rig.change();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rig.builds.creates, 0);
    EXPECT_EQ(rig.builds.crossfades, 0);

    // The prepare builds from the current values: the earlier change needs no rebuild.
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    EXPECT_EQ(rig.builds.creates, 1);
    std::this_thread::sleep_for(50ms); // several polls
    EXPECT_EQ(rig.builds.crossfades, 0);
}

TEST(EngineManager, PrepareBuildsAnEngineAtOnceAndReleaseSilencesIt)
{
    Rig rig;
    rig.manager->prepare(256, 48000.0, 2, dataFolder);
    EXPECT_EQ(rig.builds.creates, 1);
    EXPECT_TRUE(allEqual(rig.play(100), 1.0f));
    EXPECT_TRUE(allEqual(rig.last, 2.0f)) << "the engine's own channel 1";

    rig.manager->prepare(256, 48000.0, 2, dataFolder); // every prepare replaces the engine, no blend
    EXPECT_TRUE(allEqual(rig.play(100), 2.0f));
    EXPECT_EQ(rig.builds.lifetimes.alive, 1);

    rig.manager->release();
    EXPECT_EQ(rig.builds.lifetimes.alive, 0);
    EXPECT_TRUE(allEqual(rig.play(100), 0.0f));
    rig.change();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(rig.builds.crossfades, 0) << "no rebuild while released";
}

TEST(EngineManager, MutedOutputIsSilent)
{
    Rig rig;
    rig.manager->prepare(256, 48000.0, 1, dataFolder);
    rig.manager->setMuted(true);
    EXPECT_TRUE(allEqual(rig.play(100, 3), 0.0f));
    EXPECT_TRUE(allEqual(rig.last, 0.0f));
    rig.manager->setMuted(false);
    EXPECT_TRUE(allEqual(rig.play(100), 1.0f));
}

TEST(EngineManager, HostBlocksOfBOrMoreAreCutAndEveryFrameIsWritten)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    for (std::uint64_t n : {512u, 513u, 1500u, 4096u}) {
        EXPECT_TRUE(allEqual(rig.play(n), 1.0f)) << n;
        EXPECT_TRUE(allEqual(rig.last, 2.0f)) << n;
    }
    EXPECT_EQ(rig.builds.largestCall, 512u) << "the engine never sees more than B frames a call";
}

TEST(EngineManager, ChangesWithinOnePollGiveOneRebuild)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    // Three changes while the worker is inside a rebuild (the flag is already cleared):
    // the next poll sees them as one.
    std::atomic<bool> once{false};
    rig.builds.duringCrossfade = [&] {
        if (once.exchange(true))
            return;
        rig.change();
        rig.change();
        rig.change();
    };
    rig.change();
    ASSERT_TRUE(eventually([&] { return rig.builds.crossfades.load() >= 2; }));
    std::this_thread::sleep_for(60ms); // more than ten polls
    EXPECT_EQ(rig.builds.crossfades, 2);
    EXPECT_EQ(rig.builds.creates, 1);
}

TEST(EngineManager, BackToBackChangesGiveOneRebuild)
{
    Rig rig;
    rig.manager->prepare(16384, 48000.0, 1, dataFolder); // polls every 100 ms (half a block would be 170)
    std::this_thread::sleep_for(20ms);
    rig.change();
    rig.change();
    rig.change();
    ASSERT_TRUE(eventually([&] { return rig.builds.crossfades.load() >= 1; }));
    std::this_thread::sleep_for(400ms); // more polls
    EXPECT_EQ(rig.builds.crossfades, 1);
}

TEST(EngineManager, RebuildBlendsFromTheOldEngineToTheNewOneOver100Milliseconds)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    EXPECT_EQ(rig.level(), 1.0f);
    rig.change();
    // Single frames until the blend shows: the first blended frame carries one step.
    ASSERT_TRUE(eventually([&] { return rig.level() != 1.0f; }));
    std::vector<float> out{rig.level()};
    for (int i = 0; i < 12; ++i) {
        const auto block = rig.play(480);
        out.insert(out.end(), block.begin(), block.end());
    }
    std::uint64_t end = 0;
    while (end < out.size() && out[end] != 2.0f)
        ++end;
    // 100 ms at 48 kHz are 4800 frames, one of which went to finding the start.
    EXPECT_GE(end + 3, 4800u);
    EXPECT_LE(end, 4800u);
    for (std::uint64_t i = 0; i < end; ++i)
        ASSERT_NEAR(out[i], 1.0f + static_cast<float>(i + 2) / 4800.0f, 1e-3f) << i;
    EXPECT_TRUE(allEqual(std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(end), out.end()), 2.0f));
}

TEST(EngineManager, OldEngineIsDestroyedOffTheAudioThreadSoonAfterTheBlend)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    std::atomic<bool> stop{false};
    std::atomic<bool> blending{false};
    std::atomic<std::int64_t> blendSeenAt{0};
    // The audio thread plays in real time: 480 frames every 10 ms.
    auto audio = std::async(std::launch::async, [&] {
        AudioThreadScope scope;
        MultichannelBuffer buffer(2, 480);
        while (!stop) {
            buffer.clear();
            rig.manager->process(MultichannelBuffer::borrow(buffer.getChannels(), 1, 480), buffer);
            if (!blending && buffer.getChannel(0)[0] != 1.0f) {
                blendSeenAt = std::chrono::steady_clock::now().time_since_epoch().count();
                blending = true;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    rig.change();
    ASSERT_TRUE(eventually([&] { return blending.load(); }));
    // About 200 ms: the blend, then at most one more 100 ms sleep of the disposal task.
    const bool gone = eventually([&] { return rig.builds.lifetimes.destroyed.load() == 1; }, 2s);
    const auto took = std::chrono::steady_clock::now().time_since_epoch().count() - blendSeenAt.load();
    stop = true;
    audio.wait();
    ASSERT_TRUE(gone);
    EXPECT_LT(std::chrono::nanoseconds(took), 1000ms);
    EXPECT_EQ(rig.builds.lifetimes.destroyedOnAudioThread, 0);
    EXPECT_EQ(rig.builds.lifetimes.alive, 1);
}

TEST(EngineManager, ReleaseDuringABlendDropsBothEngines)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    rig.change();
    ASSERT_TRUE(eventually([&] { return rig.level() != 1.0f; }));
    rig.play(480);
    EXPECT_EQ(rig.builds.lifetimes.alive, 2) << "still blending";
    rig.manager->release();
    EXPECT_EQ(rig.builds.lifetimes.alive, 0);
    EXPECT_TRUE(allEqual(rig.play(480), 0.0f));
}

// Mended: a change while a blend is being heard waits as one rebuild until the blend ends
// (later changes join it), so no third engine joins a playing pair.
TEST(EngineManager, ChangesDuringAPlayingBlendWaitForItsEndAsOneRebuild)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    rig.change();
    ASSERT_TRUE(eventually([&] { return rig.level() != 1.0f; }));
    rig.change();
    rig.change();
    std::this_thread::sleep_for(40ms); // several polls, no audio: the blend stands still
    EXPECT_EQ(rig.builds.crossfades, 1);
    EXPECT_EQ(rig.builds.lifetimes.alive, 2);
    // Audio in real time: the blend ends, then the waiting rebuild runs and blends in. The
    // disposal task and the worker keep their own time (slow on a loaded machine), so the
    // audio goes on until the rebuild came and 7200 frames more (the 4800 of its blend and
    // a block's lag) have played, not for a fixed span.
    int most = 0;
    int blocksAfterRebuild = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (blocksAfterRebuild < 15 && std::chrono::steady_clock::now() < deadline) {
        rig.play(480);
        most = std::max(most, rig.builds.lifetimes.alive.load());
        if (rig.builds.crossfades.load() >= 2)
            ++blocksAfterRebuild;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(rig.builds.crossfades, 2);
    EXPECT_LE(most, 3);
    EXPECT_TRUE(eventually([&] { return rig.builds.lifetimes.alive.load() == 1; }));
    EXPECT_TRUE(allEqual(rig.play(480), 3.0f));
}

static int threadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Mended: structural changes while the host calls no process (stopped transport, a user
// scrolling the room menu) replace the blend no one has heard instead of chaining onto it.
TEST(EngineManager, FiftyChangesWithoutAudioKeepAtMostThreeEnginesAndTheirThreads)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    const int threadsBefore = threadCount();
    for (int i = 1; i <= 50; ++i) {
        rig.change();
        ASSERT_TRUE(eventually([&] { return rig.builds.crossfades.load() == i; })) << i;
    }
    EXPECT_TRUE(eventually([&] { return rig.builds.lifetimes.alive.load() <= 2; }, 2s));
    EXPECT_LE(rig.builds.lifetimes.alive, 3);
    // One disposal task waits for the blend that is still to be heard.
    EXPECT_LE(threadCount() - threadsBefore, 2);
    EXPECT_EQ(rig.builds.lifetimes.destroyedOnAudioThread, 0);

    // Resuming plays one blend from the engine last heard (1) to the newest one (51). The
    // build counter moves before the worker publishes the blend, so a first block may still
    // take the blend being replaced, which plays the engine last heard alone (exactly 1).
    float first = rig.level();
    const auto published = std::chrono::steady_clock::now() + 10s;
    while (first == 1.0f && std::chrono::steady_clock::now() < published) {
        std::this_thread::sleep_for(1ms);
        first = rig.level();
    }
    EXPECT_NEAR(first, 1.0f + 50.0f / 4800.0f, 1e-4f);
    for (int i = 0; i < 12; ++i)
        rig.play(480);
    EXPECT_TRUE(allEqual(rig.play(480), 51.0f));
    EXPECT_TRUE(eventually([&] { return rig.builds.lifetimes.alive.load() == 1; }));
}

// Mended: changes on every poll while audio plays in real time never leave more than the
// playing pair and one waiting engine alive.
TEST(EngineManager, ContinuousChangesWithAudioKeepAtMostThreeEngines)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    std::atomic<bool> stop{false};
    std::atomic<int> most{0};
    auto audio = std::async(std::launch::async, [&] {
        AudioThreadScope scope;
        MultichannelBuffer buffer(2, 480);
        while (!stop) {
            rig.manager->process(MultichannelBuffer::borrow(buffer.getChannels(), 1, 480), buffer);
            most = std::max(most.load(), rig.builds.lifetimes.alive.load());
            std::this_thread::sleep_for(10ms);
        }
    });
    const int threadsBefore = threadCount();
    int mostThreads = 0;
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        rig.change();
        std::this_thread::sleep_for(3ms);
        mostThreads = std::max(mostThreads, threadCount() - threadsBefore);
        most = std::max(most.load(), rig.builds.lifetimes.alive.load());
    }
    stop = true;
    audio.wait();
    EXPECT_GE(rig.builds.crossfades, 5);
    EXPECT_LE(most, 3);
    EXPECT_LE(mostThreads, 3);
    EXPECT_EQ(rig.builds.lifetimes.destroyedOnAudioThread, 0);
}

// Mended: a prepare at a rate that fails (0 or 1) timed the worker's wait by that rate (up
// to days); a later good prepare ends that wait and changes rebuild within a poll again.
TEST(EngineManager, APrepareAtRateZeroOrOneDoesNotHoldLaterChangesUp)
{
    for (double badRate : {0.0, 1.0}) {
        SCOPED_TRACE(badRate);
        Rig rig;
        rig.builds.failCreates = 1;
        EXPECT_THROW(rig.manager->prepare(512, badRate, 1, dataFolder), std::runtime_error);
        std::this_thread::sleep_for(20ms); // the worker is in its wait now
        rig.manager->prepare(512, 48000.0, 1, dataFolder);
        std::this_thread::sleep_for(20ms);
        rig.change();
        // Half a block at 48 kHz is 5.3 ms; a second is far more than any poll.
        EXPECT_TRUE(eventually([&] { return rig.builds.crossfades.load() == 1; }, 1s));
    }
}

// Times the threads of this process gave up the processor (each wait of the manager's worker
// is one), counted whatever the load on the machine.
long voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Mended: a prepare at a negative or NaN rate (which fails) left the worker polling every
// microsecond until the next prepare, a large part of a core spent on nothing.
TEST(EngineManager, APrepareAtANegativeOrNaNRateLeavesTheWorkerIdle)
{
    for (double badRate : {-48000.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(badRate);
        Rig rig;
        rig.builds.failCreates = 1;
        EXPECT_THROW(rig.manager->prepare(512, badRate, 1, dataFolder), std::runtime_error);
        const long before = voluntarySwitches();
        std::this_thread::sleep_for(500ms);
        // Polls of 100 ms: a handful of waits; polls of 1 us: thousands.
        EXPECT_LT(voluntarySwitches() - before, 100);
        rig.manager->prepare(512, 48000.0, 1, dataFolder);
        rig.change();
        EXPECT_TRUE(eventually([&] { return rig.builds.crossfades.load() == 1; }, 1s));
    }
}

TEST(EngineManager, PollIntervalIsCappedAtOneHundredMilliseconds)
{
    // B = 2^20 at 48 kHz is about 11 s per half block: a change still rebuilds promptly.
    Rig rig;
    rig.manager->prepare(1u << 20, 48000.0, 1, dataFolder);
    std::this_thread::sleep_for(20ms);
    rig.change();
    EXPECT_TRUE(eventually([&] { return rig.builds.crossfades.load() == 1; }, 1s));
}

TEST(EngineManager, FailedRebuildKeepsTheRunningEngineAndTheWorkerServing)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    rig.builds.failCrossfades = 1;
    rig.change();
    ASSERT_TRUE(eventually([&] { return rig.builds.crossfades.load() == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_TRUE(allEqual(rig.play(480), 1.0f)) << "the running engine stays";

    rig.change(); // the worker is still there
    ASSERT_TRUE(eventually([&] { return rig.builds.crossfades.load() == 2; }));
    ASSERT_TRUE(eventually([&] { return rig.level() != 1.0f; }));
    for (int i = 0; i < 12; ++i)
        rig.play(480);
    EXPECT_TRUE(allEqual(rig.play(480), 2.0f));
}

struct RepeatCase {
    const char* what;
    std::uint64_t b;
    double rate;
    std::uint64_t inputs;
    bool keepsPlaying;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.what; }

class EngineManagerFailedPrepare : public testing::TestWithParam<RepeatCase> {};

TEST_P(EngineManagerFailedPrepare, KeepsTheOldEngineOnlyForTheSameShape)
{
    const auto p = GetParam();
    Rig rig;
    rig.manager->prepare(512, 48000.0, 2, dataFolder);
    rig.builds.failCreates = 1;
    EXPECT_THROW(rig.manager->prepare(p.b, p.rate, p.inputs, dataFolder), std::runtime_error);
    EXPECT_TRUE(allEqual(rig.play(100), p.keepsPlaying ? 1.0f : 0.0f)) << p.what;
    rig.change();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(rig.builds.crossfades, p.keepsPlaying ? 1 : 0) << "rebuilds only while something plays";

    // A prepare that succeeds plays again, whatever happened before.
    rig.manager->prepare(p.b, p.rate, p.inputs, dataFolder);
    EXPECT_FALSE(allEqual(rig.play(100), 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Shapes, EngineManagerFailedPrepare,
                         testing::Values(RepeatCase{"same shape", 512, 48000.0, 2, true},
                                         RepeatCase{"other block size", 1024, 48000.0, 2, false},
                                         RepeatCase{"other rate", 512, 44100.0, 2, false},
                                         RepeatCase{"other input count", 512, 48000.0, 1, false}));

TEST(EngineManager, FailedPrepareAfterReleaseStaysSilent)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 2, dataFolder);
    rig.manager->release();
    rig.builds.failCreates = 1;
    EXPECT_THROW(rig.manager->prepare(512, 48000.0, 2, dataFolder), std::runtime_error);
    EXPECT_TRUE(allEqual(rig.play(100), 0.0f));
}

TEST(EngineManager, DestructionWaitsForARebuildInProgress)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder);
    std::promise<void> entered;
    std::promise<void> proceed;
    auto mayProceed = proceed.get_future().share();
    std::atomic<bool> finished{false};
    rig.builds.duringCrossfade = [&] {
        entered.set_value();
        mayProceed.wait();
        std::this_thread::sleep_for(20ms);
        finished = true;
    };
    rig.change();
    entered.get_future().wait();

    std::atomic<bool> destroyed{false};
    auto destroyer = std::async(std::launch::async, [&] {
        rig.manager.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(destroyed) << "the destructor waits for the rebuild";
    proceed.set_value();
    destroyer.wait();
    EXPECT_TRUE(finished);
    EXPECT_EQ(rig.builds.lifetimes.alive, 0) << "the rebuilt engine went with the manager";
}

TEST(EngineManager, APrepareDuringARebuildReturnsWithoutItAndTheRebuildIsThrownAway)
{
    Rig rig;
    rig.manager->prepare(512, 48000.0, 1, dataFolder); // engine 1
    std::promise<void> entered;
    std::promise<void> proceed;
    auto mayProceed = proceed.get_future().share();
    std::atomic<int> rebuilds{0};
    rig.builds.duringCrossfade = [&] {
        if (rebuilds++ == 0) {
            entered.set_value();
            mayProceed.wait(); // a long room being read
        }
    };
    rig.change();
    ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);

    // The host's prepare, at a new block size, while the worker is inside its build.
    auto preparing = std::async(std::launch::async, [&] { rig.manager->prepare(1024, 48000.0, 1, dataFolder); });
    const bool returned = preparing.wait_for(5s) == std::future_status::ready;
    proceed.set_value();
    preparing.wait();
    EXPECT_TRUE(returned) << "the prepare waited for the rebuild on the worker";

    // The rebuild was made for 512 frames from the engine the prepare replaced: it is never
    // published. What plays at the end was built for the prepare's block size.
    ASSERT_TRUE(eventually([&] { return rig.builds.lifetimes.alive.load() <= 1 && rebuilds.load() >= 1; }));
    for (int i = 0; i < 40; ++i)
        rig.play(480);
    std::this_thread::sleep_for(150ms); // a rebuild that would still come
    for (int i = 0; i < 40; ++i)
        rig.play(480);
    const float playing = rig.level();
    EXPECT_EQ(rig.builds.blockOf(playing), 1024u) << "engine " << playing << " plays";
}

TEST(EngineManager, DestructionBeforeAnyPrepareEndsTheWorkerPromptly)
{
    // Nothing to rebuild and no poll interval yet: the worker waits, and must not hold
    // teardown up (nor miss the wake-up).
    auto done = std::async(std::launch::async, [] {
        for (int i = 0; i < 50; ++i)
            Rig rig;
    });
    EXPECT_EQ(done.wait_for(20s), std::future_status::ready);
}
