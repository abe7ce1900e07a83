/*
 * Declares the factory for the input chain's concrete stages; each call makes a new stage,
 * independent of earlier calls.
 */
#pragma once

#include "input/IInputProcessorComponentFactory.h"

namespace halvox::velk {

// Stateless; builds the biquad and cross-fader factories it needs on its own stack.
class InputProcessorComponentFactory : public IInputProcessorComponentFactory {
public:
    // The stage keeps bassBoostOn and reads it at every block, so the switch must outlive the
    // stage.
    void createBassBoost(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t blockSize, double sampleRate,
                         std::uint64_t channelCount, const bool* bassBoostOn, bool binaural) const override;
    // Unlike distance below, the amount is not read before the first block, though the pointer
    // must already be non-null.
    void createOcclusion(std::unique_ptr<IInPlaceProcessor>& out, double sampleRate, std::uint64_t channelCount,
                         const float* occlusion) const override;
    void createAirFilter(std::unique_ptr<IInPlaceProcessor>& out, double sampleRate, std::uint64_t channelCount,
                         const float* distance) const override;
};

} // namespace halvox::velk
