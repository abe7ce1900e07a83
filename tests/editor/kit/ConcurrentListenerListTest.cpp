/*
 * Checks the listener list first on one thread, then with calls and changes running against each
 * other on several. The single-threaded tests use recorders that append their id to a shared log,
 * so the log gives the order of the visits. The threaded tests rely on atomics instead: one holds
 * a callback open while another thread removes its listener, the other keeps three threads calling
 * while listeners come and go. In both, a listener may be destroyed as soon as its removal has
 * returned.
 */
#include "editor/kit/ConcurrentListenerList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using halvox::ConcurrentListenerList;

struct Listener {
    virtual ~Listener() = default;
    virtual void hear(int id) = 0;
};

struct Recorder : Listener {
    explicit Recorder(int id, std::vector<int>* log) : id(id), log(log) {}
    void hear(int) override
    {
        log->push_back(id);
        if (onHear) {
            // The action is moved out before it runs, and the member is cleared because a
            // moved-from std::function has no specified content. A later or nested call then finds
            // nothing to run.
            auto once = std::move(onHear); // acts on the first call only
            onHear = nullptr;
            once();
        }
    }
    int id;
    std::vector<int>* log;
    std::function<void()> onHear;
};

TEST(ConcurrentListenerList, KeepsJuceListenerListRules)
{
    std::vector<int> log;
    Recorder a(1, &log), b(2, &log), c(3, &log);
    ConcurrentListenerList<Listener> list;

    list.add(nullptr);
    list.add(&a);
    list.add(&b);
    list.add(&a); // no duplicates
    list.add(&c);
    EXPECT_EQ(list.size(), 3u);

    list.call([](Listener& l) { l.hear(0); });
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1})); // the last added first

    log.clear();
    // Removing the same listener twice, and then null, must leave the other two in place.
    list.remove(&b);
    list.remove(&b);
    list.remove(nullptr);
    list.call([](Listener& l) { l.hear(0); });
    EXPECT_EQ(log, (std::vector<int>{3, 1}));
    EXPECT_FALSE(list.contains(&b));
    EXPECT_TRUE(list.contains(&a));
}

TEST(ConcurrentListenerList, ChangesDuringACallOnTheSameThread)
{
    // For example, 3 is visited first and removes 1, so the same call goes on to 2 and stops
    // there, giving {3, 2}. A listener added during a call waits for the next one, where it comes
    // first as the newest: {4, 3, 2, 1}.
    struct Case {
        const char* name;
        int actor;                    // whose callback changes the list
        std::vector<int> expected;    // who is heard in that call
        std::vector<int> expectedNext; // who is heard in the next call
    };
    // Listeners 1, 2, 3 added in that order, so a call visits 3, 2, 1.
    const Case cases[] = {
        {"removes itself", 2, {3, 2, 1}, {3, 1}},
        {"removes one not yet called", 3, {3, 2}, {3, 2}},  // 3 removes 1
        {"removes one already called", 1, {3, 2, 1}, {2, 1}}, // 1 removes 3
        {"adds a new one", 2, {3, 2, 1}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> log;
        Recorder r1(1, &log), r2(2, &log), r3(3, &log), r4(4, &log);
        // The null at index 0 lets the ids, which start at 1, serve directly as indices.
        Recorder* byId[] = {nullptr, &r1, &r2, &r3, &r4};
        ConcurrentListenerList<Listener> list;
        list.add(&r1);
        list.add(&r2);
        list.add(&r3);
        // A std::string makes the comparisons below compare text; with two const char* they would
        // compare addresses.
        const std::string name = c.name;
        Recorder& actor = *byId[c.actor];
        actor.onHear = [&] {
            if (name == "removes itself")
                list.remove(&actor);
            else if (name == "removes one not yet called")
                list.remove(&r1);
            else if (name == "removes one already called")
                list.remove(&r3);
            else
                list.add(&r4);
        };
        list.call([](Listener& l) { l.hear(0); });
        EXPECT_EQ(log, c.expected);
        log.clear();
        list.call([](Listener& l) { l.hear(0); });
        EXPECT_EQ(log, c.expectedNext);
    }
}

// The editor removes itself on the message thread and is destroyed right after, while the
// audio thread is inside a notification: removal must not return before that call is over.
TEST(ConcurrentListenerList, RemovalWaitsForACallInFlightOnAnotherThread)
{
    struct Slow : Listener {
        void hear(int) override
        {
            // The flag goes up before the sleep, so the other thread has about 20 ms in which to
            // attempt the removal while this callback is still running. If the removal returned
            // early, the check after the sleep would count it.
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (removed.load())
                ++lateCalls;
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> removed{false};
        std::atomic<int> lateCalls{0};
    };

    for (int round = 0; round < 5; ++round) {
        ConcurrentListenerList<Listener> list;
        auto visitor = std::make_unique<Slow>();
        list.add(visitor.get());
        std::thread audio([&] { list.call([](Listener& l) { l.hear(0); }); });
        // Without this wait the removal could come before the call has reached the listener, and
        // the round would test nothing.
        while (!visitor->entered)
            std::this_thread::yield();
        list.remove(visitor.get());
        // Set only once the removal has returned, so a callback that sees it true has outlived the
        // removal.
        visitor->removed = true;
        audio.join();
        EXPECT_EQ(visitor->lateCalls.load(), 0);
    }
}

TEST(ConcurrentListenerList, CallsFromSeveralThreadsWhileTheListChanges)
{
    struct Counter : Listener {
        void hear(int) override { ++heard; }
        std::atomic<long> heard{0};
    };
    ConcurrentListenerList<Listener> list;
    Counter fixed;
    list.add(&fixed);
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    std::atomic<long> calls{0};
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&] {
            while (!stop.load()) {
                list.call([](Listener& l) { l.hear(0); });
                // Counted after the call has returned, so the two totals can be compared only when
                // the threads have been joined.
                ++calls;
            }
        });
    for (int round = 0; round < 3000; ++round) {
        // Lives for one round on the stack, so a call that still reached it after its removal
        // would touch a destroyed object.
        Counter passing;
        list.add(&passing);
        list.remove(&passing);
    }
    stop = true;
    for (auto& t : callers)
        t.join();
    // The resident listener was reached by every call.
    EXPECT_EQ(fixed.heard.load(), calls.load());
}

} // namespace
