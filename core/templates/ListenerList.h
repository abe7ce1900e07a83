#pragma once

#include "templates/SpinLock.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace tamb {

// An ordered list of listener pointers (duplicates allowed) that can be walked on one
// thread while another adds or removes entries. Registrations serialise among themselves
// and build the new list before they take the walkers' lock, which they hold only to swap
// it in: a walk (the audio thread's) never waits for an allocation. Walking never
// allocates, and walks on several threads run side by side. A callback may set other
// values (walks nest) but must not add or remove listeners of the list that is calling it.
template <typename L>
class GuardedListenerList {
public:
    void add(L* listener)
    {
        std::lock_guard<std::mutex> w(writers);
        std::vector<L*> next;
        next.reserve(items.size() + 1);
        next.assign(items.begin(), items.end());
        next.push_back(listener);
        swapIn(next);
    }

    void remove(L* listener)
    {
        std::lock_guard<std::mutex> w(writers);
        std::vector<L*> next = items;
        next.erase(std::remove(next.begin(), next.end(), listener), next.end());
        swapIn(next); // waits for walks in flight, so a removed listener is never called again
    }

    template <typename F>
    void call(F&& f)
    {
        std::shared_lock<SharedSpinLock> g(lock);
        for (L* l : items)
            f(*l);
    }

    std::size_t size()
    {
        std::shared_lock<SharedSpinLock> g(lock);
        return items.size();
    }

private:
    // Under writers; the old list leaves in next, freed after the lock is released.
    void swapIn(std::vector<L*>& next)
    {
        std::lock_guard<SharedSpinLock> g(lock);
        items.swap(next);
    }

    std::mutex writers; // registration threads only
    SharedSpinLock lock;
    std::vector<L*> items; // changed under both, read under either
};

} // namespace tamb
