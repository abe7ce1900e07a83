#pragma once

#include "reflections/ReflectionList.h"
#include "rooms/VirtualAcoustics.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

class ISpatialParameterSetView;

// Computes the early reflections of one room for the current source and listener.
class IReflectionMechanic {
public:
    virtual ~IReflectionMechanic() = default;
    // Fills `out` afresh with copies of the mechanic's entries (allocates; not for the audio thread).
    virtual void getReflections(ReflectionList& out) const = 0;
    // Rewrites the list in place for the view; delays above `delayLimit` are pulled below it.
    virtual void update(ReflectionList& list, const ISpatialParameterSetView& view, std::int32_t delayLimit) = 0;
    // Reflection window in samples at 44.1 kHz.
    virtual std::uint64_t getBufferLength() const = 0;
    // The window at the running rate: the longest delay a renderer must hold.
    virtual std::uint64_t getMaxDelay() const = 0;
};

class IReflectionMechanicFactory {
public:
    virtual ~IReflectionMechanicFactory() = default;
    virtual void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                                  VirtualAcoustics::Type type) const = 0;
    virtual void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                          VirtualAcoustics::Type type) const = 0;
};

} // namespace halvox::velk
