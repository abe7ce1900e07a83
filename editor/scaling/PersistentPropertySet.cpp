/*
 * Has the factory fill uiScale, handing it the scale member, initially 1.0.
 */
#include "editor/scaling/PersistentPropertySet.h"

#include "editor/kit/Factory.h"

namespace halvox {

PersistentPropertySet::PersistentPropertySet(const IFactory& factory) { factory.createFloatValue(uiScale, scale); }

} // namespace halvox
