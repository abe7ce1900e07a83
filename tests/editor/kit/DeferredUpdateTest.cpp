#include "editor/kit/DeferredUpdate.h"
#include "editor/kit/MessageThreadId.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace halvox;

TEST(MessageThreadId, TellsTheMessageThreadFromOthersWithoutALock)
{
    const MessageThreadId madeHere; // the tests' main thread is JUCE's message thread
    EXPECT_TRUE(madeHere.isCurrentThread());

    bool current = true;
    std::uint64_t locks = 1;
    std::unique_ptr<MessageThreadId> madeElsewhere;
    std::thread other([&] {
        madeElsewhere = std::make_unique<MessageThreadId>();
        test::LockCounter counter;
        current = madeHere.isCurrentThread() || madeElsewhere->isCurrentThread();
        locks = counter.count();
    });
    other.join();
    EXPECT_FALSE(current);
    EXPECT_EQ(locks, 0u);
    // Made off the message thread it names no thread at all: not even the one it was made on.
    EXPECT_FALSE(madeElsewhere->isCurrentThread());
}

// The audio thread reaches notify when a host automates a structural parameter there: it
// raises the flag without a lock or an allocation, and the update runs on the message thread.
TEST(DeferredUpdate, ANotificationOffTheMessageThreadTakesNoLockAndRunsThereLater)
{
    std::atomic<int> runs{0};
    std::atomic<bool> offMessageThread{false};
    const auto messageThread = std::this_thread::get_id();
    DeferredUpdate deferred(
        [&] {
            ++runs;
            if (std::this_thread::get_id() != messageThread)
                offMessageThread = true;
        },
        10);
    deferred.notify();
    EXPECT_EQ(runs.load(), 1); // on the message thread: at once

    std::uint64_t locks = 1, allocations = 1;
    std::thread audio([&] {
        test::LockCounter lockCounter;
        test::AllocationCounter allocationCounter;
        for (int i = 0; i < 3; ++i)
            deferred.notify();
        allocations = allocationCounter.count();
        locks = lockCounter.count();
    });
    audio.join();
    EXPECT_EQ(locks, 0u);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(runs.load(), 1);

    ASSERT_TRUE(test::runMessageLoopUntil([&] { return runs.load() == 2; }));
    test::runMessageLoopUntil([] { return false; }, 50);
    EXPECT_EQ(runs.load(), 2); // three notifications, one update
    EXPECT_FALSE(offMessageThread.load());
}

} // namespace
