#pragma once

#include "engine/Processors.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Makes the three stages of the input chain. Each stage reads its control value through the
// pointer it is given, so the chain and its stages share one copy per block.
class IInputProcessorComponentFactory {
public:
    virtual ~IInputProcessorComponentFactory() = default;
    virtual void createBassBoost(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t blockSize,
                                 double sampleRate, std::uint64_t channelCount, const bool* bassBoostOn,
                                 bool binaural) const = 0;
    virtual void createOcclusion(std::unique_ptr<IInPlaceProcessor>& out, double sampleRate,
                                 std::uint64_t channelCount, const float* occlusion) const = 0;
    virtual void createAirFilter(std::unique_ptr<IInPlaceProcessor>& out, double sampleRate,
                                 std::uint64_t channelCount, const float* distance) const = 0;
};

} // namespace halvox::velk
