#include "templates/Sleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Waits until the sleeper is (very likely) inside its wait, without relying on timing for
// the result: a wake that came earlier would be kept anyway.
void letItStart() { std::this_thread::sleep_for(30ms); }
} // namespace

TEST(Sleep, DurationsBelowOneMillisecondReturnTrueAtOnce)
{
    tamb::Sleep sleep;
    for (std::int64_t ms : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()})
        EXPECT_TRUE(sleep.sleepFor(ms)) << ms;
}

TEST(Sleep, AnUninterruptedSleepReturnsTrue)
{
    tamb::Sleep sleep;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sleep.sleepFor(5));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5ms);
}

TEST(Sleep, WakeEndsARunningSleepEarlyWithFalse)
{
    tamb::Sleep sleep;
    auto result = std::async(std::launch::async, [&] { return sleep.sleepFor(100'000); });
    letItStart();
    sleep.wake();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

TEST(Sleep, WakeIsKeptForASleepThatStartsLater)
{
    // The owner wakes and then waits for its sleeper; a sleeper that was just about to
    // start its sleep must not sleep the whole period.
    tamb::Sleep sleep;
    sleep.wake();
    EXPECT_FALSE(sleep.sleepFor(100'000));
    EXPECT_FALSE(sleep.sleepFor(100'000));
}

TEST(Sleep, HugeDurationsSleepUntilWoken)
{
    tamb::Sleep sleep;
    auto result =
        std::async(std::launch::async, [&] { return sleep.sleepFor(std::numeric_limits<std::int64_t>::max()); });
    EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout) << "a huge duration must not wrap around";
    sleep.wake();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

TEST(Sleep, WakeEndsEverySleeper)
{
    tamb::Sleep sleep;
    auto a = std::async(std::launch::async, [&] { return sleep.sleepFor(100'000); });
    auto b = std::async(std::launch::async, [&] { return sleep.sleepFor(100'000); });
    letItStart();
    sleep.wake();
    ASSERT_EQ(a.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(b.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(a.get());
    EXPECT_FALSE(b.get());
}
