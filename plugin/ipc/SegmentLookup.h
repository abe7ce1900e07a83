#pragma once

#include "plugin/ipc/HeadRotation.h"

#include <cstddef>

namespace halvoxIPC {

// What a look at a mapped segment found.
enum class SegmentLookup {
    found,  // exactly one "HeadRotation" object of the 72-byte type
    absent, // a sound segment without such an object
    refused // anything else: too small or large, not initialised, an index that leads
            // outside the mapping or loops, an object of another size or alignment
};

// Finds the head-rotation object in the mapping of a Boost managed segment (base, size)
// without trusting a byte of it: it takes no lock (a publisher that died holding the
// segment's mutex cannot stall the caller), follows only offsets that stay inside the
// mapping, takes a bounded number of steps and reads every header it decides on once.
// object is set only when found.
SegmentLookup lookUpHeadRotation(void* base, std::size_t size, HeadRotation::Data*& object);

} // namespace halvoxIPC
