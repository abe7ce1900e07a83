#pragma once

#include "buffers/MultichannelBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// Blends the old signal, kept in its own buffer, into the new one over the first N samples.
class ICrossFader {
public:
    virtual ~ICrossFader() = default;
    // buffer holds the new signal; its first N samples become old x falling + new x rising.
    virtual void process(MultichannelBuffer& buffer) = 0;
    // Where the caller puts the old signal (channels x N).
    virtual MultichannelBuffer& getBuffer() = 0;
};

class CrossFader : public ICrossFader {
public:
    CrossFader(std::uint64_t channels, std::uint64_t length);

    void process(MultichannelBuffer& buffer) override;
    MultichannelBuffer& getBuffer() override { return oldSignal; }

private:
    std::uint64_t length;
    std::vector<float> table; // rising 0..1 over N, then falling 1..0 over N
    MultichannelBuffer oldSignal;
};

} // namespace halvox::velk
