#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"

#include <cstdint>

namespace halvox::velk {

// Delays a buffer in place by `shift` samples; what is pushed past the end is dropped.
class SampleShifter : public IInPlaceProcessor {
public:
    SampleShifter(std::uint64_t channelCount, std::uint64_t maxBufferSize);

    // Throws std::out_of_range for a buffer longer than maxBufferSize.
    void process(MultichannelBuffer& buffer) override;

    std::uint64_t shift = 0; // set by the owner before each use

private:
    std::uint64_t channelCount;
    std::uint64_t maxBufferSize;
};

} // namespace halvox::velk
