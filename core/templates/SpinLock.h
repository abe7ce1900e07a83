#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace tamb {

// A short spin lock for lists that are walked on the audio thread and changed elsewhere.
// Held only for the walk or the edit; never around anything that blocks.
class SpinLock {
public:
    void lock() noexcept
    {
        for (int spins = 0; flag.exchange(true, std::memory_order_acquire); ++spins) {
            while (flag.load(std::memory_order_relaxed)) {
                if (++spins > 64)
                    std::this_thread::yield();
            }
        }
    }
    bool try_lock() noexcept { return !flag.exchange(true, std::memory_order_acquire); }
    void unlock() noexcept { flag.store(false, std::memory_order_release); }

private:
    std::atomic<bool> flag{false};
};

// A spin lock with shared holders: any number of threads may hold it shared at once (and a
// thread may take it shared again while it holds it shared), one holds it exclusively.
// Walkers of a listener list take it shared, so two notifying threads never wait for each
// other; they wait only while an edit of the list is under way. Exclusive holders wait
// until no shared holder is left, so an edit must not be made from inside a walk.
class SharedSpinLock {
public:
    void lock() noexcept
    {
        for (int spins = 0;; ++spins) {
            std::uint32_t expected = 0;
            if (state.compare_exchange_weak(expected, exclusiveBit, std::memory_order_acquire, std::memory_order_relaxed))
                return;
            backOff(spins);
        }
    }
    void unlock() noexcept { state.fetch_and(~exclusiveBit, std::memory_order_release); }

    void lock_shared() noexcept
    {
        for (int spins = 0;; ++spins) {
            std::uint32_t s = state.load(std::memory_order_relaxed);
            if ((s & exclusiveBit) == 0
                && state.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return;
            backOff(spins);
        }
    }
    void unlock_shared() noexcept { state.fetch_sub(1, std::memory_order_release); }

private:
    static void backOff(int spins) noexcept
    {
        if (spins > 64)
            std::this_thread::yield();
    }

    static constexpr std::uint32_t exclusiveBit = 0x80000000u;
    std::atomic<std::uint32_t> state{0};
};

} // namespace tamb
