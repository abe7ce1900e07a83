/*
 * Changes the flag atomically, then passes listeners the value that this change wrote.
 */
#include "editor/kit/BoolValue.h"

namespace halvox {

void BoolValue::set(bool v)
{
    if (value.exchange(v) == v)
        return;
    listeners.call([v](Listener& l) { l.valueChanged(v); });
}

void BoolValue::toggle()
{
    bool old = value.load();
    // A failed exchange reloads old, so the flip applies to the latest value.
    while (!value.compare_exchange_weak(old, !old)) {
    }
    const bool now = !old;
    listeners.call([now](Listener& l) { l.valueChanged(now); });
}

} // namespace halvox
