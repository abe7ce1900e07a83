/*
 * Checks when a tamb::Parameter tells its listeners about a new value, in which order, and what
 * happens as listeners come and go, then the two modes of tamb::SharedSpinLock. The
 * single-threaded tests attach listeners that count or record calls and compare the record after
 * set() returns, so they rely on set() notifying before it returns. The threaded tests steer the
 * order of events with atomics and join their threads before reading plain counters.
 */
#include "parameters/IParameterSet.h"
#include "templates/Parameter.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

using halvox::velk::IOutputFormat;
using halvox::velk::VirtualAcoustics;
using PhaseResponseType = halvox::velk::hpc::CompensationFilters::PhaseResponseType;

namespace {
// Records notifications in plain members, so read them on the notifying thread or after joining
// it.
template <typename T>
struct Counter : tamb::IParameter<T>::Listener {
    int calls = 0;
    const tamb::IParameter<T>* last = nullptr;
    T seen{};
    void onValueChanged(tamb::IParameter<T>& p) override
    {
        ++calls;
        last = &p;
        // Reading the value through the argument shows whether it was stored before the call: a
        // parameter that notified first would hand out the old value here.
        seen = p.get();
    }
};

// Builds a fresh parameter and listener for a single set(), so the result is 0 or 1 and no case
// depends on another.
template <typename T>
int callsFor(T initial, T next, bool notify)
{
    tamb::Parameter<T> p(initial);
    Counter<T> c;
    p.addListener(&c);
    p.set(next, notify);
    return c.calls;
}

constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(Parameter, NotifiesOnlyRealChangesWithTheFlagSet)
{
    struct Case {
        const char* what;
        float from, to;
        bool notify;
        int calls;
    };
    // The float rows follow the != operator. -0 equals +0, so that is no change, while NaN differs
    // from itself, so NaN over NaN is one. A bitwise comparison would turn both results around.
    const Case cases[] = {
        {"change", 1.0f, 2.0f, true, 1},
        {"change without notify", 1.0f, 2.0f, false, 0},
        {"same value", 1.0f, 1.0f, true, 0},
        {"same value without notify", 1.0f, 1.0f, false, 0},
        {"-0 over +0", 0.0f, -0.0f, true, 0},
        {"+0 over -0", -0.0f, 0.0f, true, 0},
        {"NaN over a number", 1.0f, qnan, true, 1},
        {"number over NaN", qnan, 1.0f, true, 1},
        {"NaN over NaN", qnan, qnan, true, 1},
        {"NaN over NaN without notify", qnan, qnan, false, 0},
        {"infinity over infinity", INFINITY, INFINITY, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callsFor(c.from, c.to, c.notify), c.calls) << c.what;

    // The same rule for bool, int and enumerations, including an enumeration value made from a
    // bare number.
    EXPECT_EQ(callsFor(false, true, true), 1);
    EXPECT_EQ(callsFor(true, true, true), 0);
    EXPECT_EQ(callsFor(true, false, false), 0);
    EXPECT_EQ(callsFor(1, 2, true), 1);
    EXPECT_EQ(callsFor(1, 1, true), 0);
    EXPECT_EQ(callsFor(VirtualAcoustics::Church, VirtualAcoustics::Cellar, true), 1);
    EXPECT_EQ(callsFor(VirtualAcoustics::Church, VirtualAcoustics::Church, true), 0);
    EXPECT_EQ(callsFor(IOutputFormat::Binaural, IOutputFormat::Stereo, true), 1);
    EXPECT_EQ(callsFor(IOutputFormat::Format(27), IOutputFormat::Format(27), true), 0);
    EXPECT_EQ(callsFor(PhaseResponseType::Minimum, PhaseResponseType::Linear, true), 1);
    EXPECT_EQ(callsFor(PhaseResponseType::Minimum, PhaseResponseType::Minimum, true), 0);
}

TEST(Parameter, StoresEveryValueEvenWithoutNotification)
{
    tamb::Parameter<float> p(0.0f);
    p.set(-0.0f, true);
    // The sign bit has to be asked for, because -0.0f == 0.0f would hold for the old value too.
    EXPECT_TRUE(std::signbit(p.get())); // stored, though it counted as no change
    p.set(qnan, false);
    EXPECT_TRUE(std::isnan(p.get()));
    p.set(5.0f, false);
    EXPECT_EQ(p.get(), 5.0f);

    // NaN repeatedly notifies every time.
    Counter<float> c;
    p.addListener(&c);
    for (int i = 0; i < 3; ++i)
        p.set(qnan, true);
    EXPECT_EQ(c.calls, 3);
}

TEST(Parameter, ListenersSeeTheParameterAndItsNewValueInListOrder)
{
    tamb::Parameter<int> p(1);
    std::vector<int> order;
    // Packs the listener and the value it saw into one number: tag 2 seeing 7 gives 207.
    struct Tagged : tamb::IParameter<int>::Listener {
        int tag;
        std::vector<int>* order;
        Tagged(int t, std::vector<int>* o) : tag(t), order(o) {}
        void onValueChanged(tamb::IParameter<int>& q) override { order->push_back(tag * 100 + q.get()); }
    };
    Tagged a(1, &order), b(2, &order), c(3, &order);
    // Added as b, a, c, so the expected 207, 107, 307 matches neither the tag order nor the
    // reverse of the list.
    p.addListener(&b);
    p.addListener(&a);
    p.addListener(&c);
    p.set(7, true);
    EXPECT_EQ(order, (std::vector<int>{207, 107, 307}));

    Counter<int> counter;
    p.addListener(&counter);
    p.set(8, true);
    // Compares addresses: the listener must get the parameter itself, which lets one listener
    // serve several parameters.
    EXPECT_EQ(counter.last, &p);
    EXPECT_EQ(counter.seen, 8);
}

TEST(Parameter, DuplicateListenersAreCalledPerEntryAndRemovedTogether)
{
    tamb::Parameter<bool> p(false);
    Counter<bool> twice, once;
    // One listener holds two entries with another between them, so removal has to search the whole
    // list and not stop at the first match.
    p.addListener(&twice);
    p.addListener(&once);
    p.addListener(&twice);
    p.set(true, true);
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(once.calls, 1);

    p.removeListener(&twice);
    // The values alternate between true and false, so each set() in this test is a real change and
    // a missing call can only come from the list.
    p.set(false, true);
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(once.calls, 2);

    Counter<bool> stranger;
    p.removeListener(&stranger); // not registered: nothing happens
    p.removeListener(&twice);
    p.set(true, true);
    EXPECT_EQ(once.calls, 3);
}

TEST(Parameter, ACallbackMaySetValuesAgain)
{
    // A listener that answers a change by setting the same value once more: the nested
    // notification must run, not hang.
    tamb::Parameter<int> p(0);
    // The first call answers 1 by setting 2, and that nested notification is call two. The count
    // ends the recursion there; without it each call would cause the next.
    struct Echo : tamb::IParameter<int>::Listener {
        int calls = 0;
        void onValueChanged(tamb::IParameter<int>& q) override
        {
            if (++calls == 1)
                q.set(q.get() + 1, true);
        }
    } echo;
    p.addListener(&echo);
    p.set(1, true);
    EXPECT_EQ(echo.calls, 2);
    EXPECT_EQ(p.get(), 2);
}

TEST(Parameter, RegistrationWhileAnotherThreadNotifies)
{
    tamb::Parameter<int> p(0);
    Counter<int> permanent;
    p.addListener(&permanent);

    std::atomic<bool> stop{false};
    std::thread registrar([&] {
        // The stop flag is looked at only between rounds, so all sixteen listeners are off the
        // list again before the vector that owns them is destroyed.
        std::vector<Counter<int>> others(16);
        while (!stop.load()) {
            for (auto& o : others)
                p.addListener(&o);
            for (auto& o : others)
                p.removeListener(&o);
        }
    });
    // Counting starts at 1 because the parameter holds 0. Each step is then a real change, and the
    // permanent listener must see all 20000 however the list changes around it.
    constexpr int changes = 20000;
    for (int i = 1; i <= changes; ++i)
        p.set(i, true);
    stop = true;
    registrar.join();
    EXPECT_EQ(permanent.calls, changes);
}

TEST(Parameter, RemovalWaitsForACallbackInFlight)
{
    // After removeListener returns, the listener is never called again, so its owner may
    // destroy it: removal must wait for a walk that is calling it on another thread.
    tamb::Parameter<int> p(0);
    struct Slow : tamb::IParameter<int>::Listener {
        // The callback reports that it is running, waits to be released, and then marks its end,
        // so the test decides how long it is in flight.
        std::atomic<bool> entered{false}, release{false}, finished{false};
        std::atomic<int> calls{0};
        void onValueChanged(tamb::IParameter<int>&) override
        {
            ++calls;
            entered = true;
            while (!release.load())
                std::this_thread::yield();
            finished = true;
        }
    } slow;
    p.addListener(&slow);
    std::thread notifier([&] { p.set(1, true); });
    // Without this wait the remover could take the listener off before the callback starts, and
    // nothing would be in flight to wait for.
    while (!slow.entered.load())
        std::this_thread::yield();

    std::atomic<bool> removed{false};
    std::thread remover([&] {
        p.removeListener(&slow);
        removed = true;
    });
    // Gives a removal that does not wait the time to return and be noticed. A correct one stays
    // blocked however long this lasts, so a slow machine cannot fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load()) << "removal returned while the callback was still running";
    // Must come before the joins: the remover waits for the callback, and the callback waits for
    // this flag.
    slow.release = true;
    remover.join();
    notifier.join();
    EXPECT_TRUE(slow.finished.load());
    // 2 differs from 1, so a listener still on the list would be called a second time.
    p.set(2, true);
    EXPECT_EQ(slow.calls.load(), 1);
}

TEST(SharedSpinLock, SharedHoldersDoNotWaitForEachOther)
{
    tamb::SharedSpinLock lock;
    lock.lock_shared();
    std::atomic<bool> second{false};
    std::thread t([&] {
        lock.lock_shared();
        second = true;
        lock.unlock_shared();
    });
    EXPECT_TRUE(halvox::test::eventually([&] { return second.load(); }));
    // Released before the join, so if shared holders did block each other, the thread would still
    // get through and the test would fail instead of hanging.
    lock.unlock_shared();
    t.join();
}

TEST(SharedSpinLock, ExclusiveHoldersExcludeEveryone)
{
    tamb::SharedSpinLock lock;
    // Deliberately not atomic: the lock alone protects it, so two writers inside at once could
    // lose increments and miss the total of 160000.
    long counter = 0;
    long sharedSeenOdd = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.lock();
                ++counter; // odd while held
                ++counter;
                lock.unlock();
            }
        });
    std::thread reader([&] {
        for (int i = 0; i < 20000; ++i) {
            lock.lock_shared();
            // Adds up the odd values seen. The counter is odd only between a writer's two
            // increments, so anything but 0 means a shared holder got in beside an exclusive one.
            sharedSeenOdd += counter % 2;
            lock.unlock_shared();
        }
    });
    for (auto& t : threads)
        t.join();
    reader.join();
    EXPECT_EQ(counter, 4 * 20000 * 2);
    EXPECT_EQ(sharedSeenOdd, 0);
}
