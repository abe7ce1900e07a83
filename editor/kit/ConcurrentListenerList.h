#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace halvox {

// A listener list with juce::ListenerList's rules (null ignored, no duplicates, the last
// added is called first, a listener removed during a call is skipped, one added during a
// call is not called by it) that is safe when one thread calls while others add and
// remove: the processor notifies on the audio thread while the editor registers on the
// message thread.
//
// call takes no lock and allocates nothing. add and remove serialise among themselves
// and publish a new copy of the list; remove then waits until no call on another thread
// can still reach the removed listener, so its owner may destroy it as soon as remove
// returns. A listener may remove itself or others from inside a call on the same thread.
template <typename Listener>
class ConcurrentListenerList {
public:
    ConcurrentListenerList() : current(new Items()) {}
    ~ConcurrentListenerList() { delete current.load(); }

    ConcurrentListenerList(const ConcurrentListenerList&) = delete;
    ConcurrentListenerList& operator=(const ConcurrentListenerList&) = delete;

    void add(Listener* listener)
    {
        if (listener == nullptr)
            return;
        std::lock_guard<std::mutex> guard(writeMutex);
        const Items& old = *current.load();
        if (holds(old, listener))
            return;
        auto next = std::make_unique<Items>(old);
        next->push_back(listener);
        publish(std::move(next));
    }

    void remove(Listener* listener)
    {
        if (listener == nullptr)
            return;
        std::lock_guard<std::mutex> guard(writeMutex);
        const Items& old = *current.load();
        if (!holds(old, listener))
            return;
        auto next = std::make_unique<Items>();
        next->reserve(old.size());
        for (Listener* l : old)
            if (l != listener)
                next->push_back(l);
        publish(std::move(next));
        waitForCallsOnOtherThreads();
    }

    // f(listener&) for every listener, from the last added to the first.
    template <typename F>
    void call(F&& f)
    {
        CallScope scope(*this);
        const Items& items = *current.load();
        for (std::size_t i = items.size(); i-- > 0;) {
            Listener* l = items[i];
            if (holds(*current.load(), l))
                f(*l);
        }
    }

    bool contains(Listener* listener) const
    {
        CallScope scope(*this);
        return holds(*current.load(), listener);
    }

    std::size_t size() const
    {
        CallScope scope(*this);
        return current.load()->size();
    }

private:
    using Items = std::vector<Listener*>;

    // Threads that are inside a call, so that a remove from within a call on the same
    // thread does not wait for itself. More simultaneous calling threads than slots is
    // allowed; such a thread only must not remove from inside its own call.
    static constexpr std::size_t callerSlots = 16;
    struct Caller {
        std::atomic<std::thread::id> thread{};
        int depth = 0; // read and written by the thread that holds the slot only
    };

    class CallScope {
    public:
        explicit CallScope(const ConcurrentListenerList& l) : list(l)
        {
            const auto me = std::this_thread::get_id();
            for (std::size_t i = 0; i < callerSlots && slot < 0; ++i)
                if (list.callers[i].thread.load() == me)
                    slot = int(i);
            for (std::size_t i = 0; i < callerSlots && slot < 0; ++i) {
                std::thread::id none;
                if (list.callers[i].thread.compare_exchange_strong(none, me))
                    slot = int(i);
            }
            if (slot >= 0)
                ++list.callers[std::size_t(slot)].depth;
            list.activeCalls.fetch_add(1);
        }
        ~CallScope()
        {
            list.activeCalls.fetch_sub(1);
            if (slot >= 0) {
                Caller& c = list.callers[std::size_t(slot)];
                if (--c.depth == 0)
                    c.thread.store(std::thread::id());
            }
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        const ConcurrentListenerList& list;
        int slot = -1;
    };

    static bool holds(const Items& items, Listener* l)
    {
        for (Listener* x : items)
            if (x == l)
                return true;
        return false;
    }

    int callsOnThisThread() const
    {
        const auto me = std::this_thread::get_id();
        for (const Caller& c : callers)
            if (c.thread.load() == me)
                return c.depth;
        return 0;
    }

    // Under writeMutex. A call that counted itself after the new list was published reads
    // the new list, so once no call is active every older list is unreachable.
    void publish(std::unique_ptr<Items> next)
    {
        retired.emplace_back(current.exchange(next.release()));
        freeRetiredIfUnreachable();
    }

    void waitForCallsOnOtherThreads()
    {
        const int own = callsOnThisThread();
        while (activeCalls.load() > own)
            std::this_thread::yield();
        freeRetiredIfUnreachable();
    }

    void freeRetiredIfUnreachable()
    {
        if (activeCalls.load() == 0)
            retired.clear();
    }

    std::atomic<Items*> current;
    mutable std::atomic<int> activeCalls{0};
    mutable std::array<Caller, callerSlots> callers{};
    std::mutex writeMutex;
    std::vector<std::unique_ptr<Items>> retired; // under writeMutex
};

} // namespace halvox
