/*
 * Writes through one pointer, to its own float or outside storage, before telling listeners the
 * new value.
 */
#include "editor/kit/FloatValue.h"

namespace halvox {

FloatValue::FloatValue(float initial) : own(initial), value(&own) {}

FloatValue::FloatValue(std::reference_wrapper<float> storage) : value(&storage.get()) {}

void FloatValue::set(float v)
{
    *value = v;
    listeners.call([v](Listener& l) { l.valueChanged(v); });
}

} // namespace halvox
