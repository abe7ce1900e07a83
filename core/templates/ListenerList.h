#pragma once

#include "templates/SpinLock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tamb {

// An ordered list of listener pointers (duplicates allowed) that can be walked on one
// thread while another adds or removes entries. Adding allocates (registration threads
// only); walking never does. Callbacks must not add or remove listeners of the same list.
template <typename L>
class GuardedListenerList {
public:
    void add(L* listener)
    {
        std::lock_guard<SpinLock> g(lock);
        items.push_back(listener);
    }

    void remove(L* listener)
    {
        std::lock_guard<SpinLock> g(lock);
        items.erase(std::remove(items.begin(), items.end(), listener), items.end());
    }

    template <typename F>
    void call(F&& f)
    {
        std::lock_guard<SpinLock> g(lock);
        for (L* l : items)
            f(*l);
    }

    std::size_t size()
    {
        std::lock_guard<SpinLock> g(lock);
        return items.size();
    }

private:
    SpinLock lock;
    std::vector<L*> items;
};

} // namespace tamb
