/*
 * Stores one value in an atomic and tells listeners about changes. set swaps the new value in
 * before it calls them, so a listener that calls get sees this value or a later one.
 */
#pragma once

#include "templates/ListenerList.h"

#include <atomic>
#include <cstring>
#include <type_traits>

namespace tamb {

template <typename T>
class IParameter {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onValueChanged(IParameter<T>& parameter) = 0;
    };

    virtual ~IParameter() = default;
    virtual void set(const T& value, bool notify) = 0;
    virtual T get() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// One lock-free observable value. Floats compare as floats (+0 == -0, NaN always
// differs); everything else compares bit for bit.
template <typename T, typename = void>
class Parameter : public IParameter<T> {
public:
    using Listener = typename IParameter<T>::Listener;

    explicit Parameter(T initial = T{}) : value(initial) {}

    void set(const T& v, bool notify) override
    {
        // The exchange hands each writer the value it replaced. When two threads both set 1 over
        // 0, one gets 0 back and notifies, the other gets 1 and stays silent.
        const T old = value.exchange(v, std::memory_order_seq_cst);
        // With notify false the value is stored all the same; only the listeners are left out.
        if (!notify || same(old, v))
            return;
        listeners.call([this](Listener& l) { l.onValueChanged(*this); });
    }

    T get() const override { return value.load(); }
    void addListener(Listener* l) override { listeners.add(l); }
    void removeListener(Listener* l) override { listeners.remove(l); }

private:
    static bool same(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b;
        else
            return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    std::atomic<T> value;
    GuardedListenerList<Listener> listeners;
};

} // namespace tamb
