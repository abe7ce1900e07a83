#pragma once

#include <atomic>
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

} // namespace tamb
