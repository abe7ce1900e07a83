#pragma once

#include <cstdint>

namespace halvox::test {

// Counts the heap allocations (every form of operator new) made on the calling thread
// while an instance lives on it. The core test binary replaces operator new for this;
// threads without a counter are not counted and pay one thread-local check.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::uint64_t count() const;
};

} // namespace halvox::test
