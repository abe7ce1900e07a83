#pragma once

#include "templates/SpinLock.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace tamb {

// An ordered list of listener pointers (duplicates allowed) that can be walked on one
// thread while another adds or removes entries. Adding allocates (registration threads
// only); walking never allocates, and walks on several threads run side by side. A
// callback may set other values (walks nest) but must not add or remove listeners of the
// list that is calling it.
template <typename L>
class GuardedListenerList {
public:
    void add(L* listener)
    {
        std::lock_guard<SharedSpinLock> g(lock);
        items.push_back(listener);
    }

    void remove(L* listener)
    {
        std::lock_guard<SharedSpinLock> g(lock);
        items.erase(std::remove(items.begin(), items.end(), listener), items.end());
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
    SharedSpinLock lock;
    std::vector<L*> items;
};

} // namespace tamb
