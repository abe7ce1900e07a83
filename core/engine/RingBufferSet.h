#pragma once

#include "buffers/MultichannelBuffer.h"

#include <boost/circular_buffer.hpp>

#include <cstdint>
#include <vector>

namespace halvox::velk {

// One ring of floats per channel, pushed and popped in whole frames. A full ring
// overwrites its oldest sample. All memory is taken at construction.
class RingBufferSet {
public:
    RingBufferSet(std::uint64_t channelCount, std::uint64_t capacity);

    // Appends frames 0 .. frames-1 of source: ring c takes channel c, a ring without a
    // channel in source takes zeros.
    void push(const MultichannelBuffer& source, std::uint64_t frames);
    // Appends zeros to every ring.
    void pushZeros(std::uint64_t frames);
    // Takes min(frames, size()) frames from every ring and writes them into the channels
    // that target also has; frames beyond that are not written.
    void pop(MultichannelBuffer& target, std::uint64_t frames);

    // Fill of the first ring.
    std::uint64_t size() const { return rings.empty() ? 0 : rings.front().size(); }
    std::uint64_t getNumChannels() const { return rings.size(); }

private:
    std::vector<boost::circular_buffer<float>> rings;
};

} // namespace halvox::velk
