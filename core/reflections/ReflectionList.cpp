/*
 * Keeps its own limit beside the vector, whose capacity may exceed the request, so appends stay in
 * reserved storage and stop at that limit.
 */
#include "reflections/ReflectionList.h"

#include <stdexcept>

namespace halvox::velk {

void ReflectionList::reset(std::size_t capacity)
{
    std::vector<Reflection> fresh;
    fresh.reserve(capacity);
    entries = std::move(fresh);
    limit = capacity;
}

void ReflectionList::append(const Reflection& reflection)
{
    if (entries.size() >= limit)
        throw std::out_of_range("capacity overflow");
    entries.push_back(reflection);
}

} // namespace halvox::velk
