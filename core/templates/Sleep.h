#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tamb {

// A sleep that another thread can cut short.
class ISleep {
public:
    virtual ~ISleep() = default;
    // True when the whole duration passed, false when woken earlier.
    virtual bool sleepFor(const std::int64_t& milliseconds) = 0;
    // Ends every running sleep and every later one at once.
    virtual void wake() = 0;
};

namespace internal {

template <typename ConditionVariable>
class Sleep : public ISleep {
public:
    static constexpr std::int64_t maxMilliseconds = 864'000'000; // 10 days

    bool sleepFor(const std::int64_t& milliseconds) override
    {
        if (milliseconds < 1)
            return true;
        const auto duration = std::chrono::milliseconds(milliseconds < maxMilliseconds ? milliseconds : maxMilliseconds);
        std::unique_lock<std::mutex> lock(*mutex);
        // The flag is read under the mutex, so a wake that comes just before the wait
        // is not lost: an owner that wakes and then joins its sleeper never waits a
        // whole period for nothing.
        return !wakeup.wait_for(lock, duration, [this] { return woken; });
    }

    void wake() override
    {
        {
            std::lock_guard<std::mutex> lock(*mutex);
            woken = true;
        }
        wakeup.notify_all();
    }

private:
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    ConditionVariable wakeup;
    bool woken = false;
};

} // namespace internal

using Sleep = internal::Sleep<std::condition_variable_any>;

} // namespace tamb
