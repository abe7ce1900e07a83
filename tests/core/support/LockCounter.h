#pragma once

#include <cstdint>
#include <string>

namespace halvox::test {

// Counts the locks taken on the calling thread while an instance lives on it: every pthread
// mutex (std::mutex, std::recursive_mutex, std::timed_mutex, juce::CriticalSection),
// read-write lock (std::shared_mutex) and pthread spin lock, also the tries. A test
// binary that links LockCounter.cpp interposes these functions and forwards to the next
// definition (the C library's, or the interceptor of AddressSanitizer or ThreadSanitizer,
// which then still see every lock); threads without a counter are not counted and pay one
// thread-local check.
class LockCounter {
public:
    LockCounter();
    ~LockCounter();
    LockCounter(const LockCounter&) = delete;
    LockCounter& operator=(const LockCounter&) = delete;

    std::uint64_t count() const;
    // The call stack of the first lock counted, one frame a line; empty when none was.
    // Building it is not counted.
    std::string firstLockStack() const;
};

} // namespace halvox::test
