#pragma once

#include "editor/kit/ConcurrentListenerList.h"

#include <atomic>

namespace halvox {

class IBoolValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(bool newValue) = 0;
    };

    virtual ~IBoolValue() = default;
    virtual bool get() const = 0;
    virtual void set(bool value) = 0;
    virtual void toggle() = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// An observable bool. Listeners are called on the thread that changed the value; the
// engine-ready flag changes on the preparing host thread while the editor registers on
// the message thread, so the list is safe for both.
class BoolValue : public IBoolValue {
public:
    BoolValue() = default;

    bool get() const override { return value.load(); }
    // Notifies only when the value changes.
    void set(bool v) override;
    // Always notifies.
    void toggle() override;
    void addListener(Listener* listener) override { listeners.add(listener); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }

private:
    std::atomic<bool> value{false};
    ConcurrentListenerList<Listener> listeners;
};

} // namespace halvox
