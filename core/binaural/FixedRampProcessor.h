#pragma once

#include "engine/Processors.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Tapers the n samples that end at position L of every channel.
// Kind 1 divides sample k (k = 1 .. n) by k x factor; kind 0 multiplies it by 1 - k/n;
// any other kind leaves the buffer alone.
class FixedRampProcessor : public IInPlaceProcessor {
public:
    FixedRampProcessor(std::uint64_t position, std::uint64_t rampLength, float factor, int kind);

    void process(MultichannelBuffer& buffer) override;

private:
    std::uint64_t position;
    std::uint64_t rampLength;
    float factor;
    int kind;
};

class IFixedRampProcessorFactory {
public:
    virtual ~IFixedRampProcessorFactory() = default;
    virtual void create(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t position, std::uint64_t rampLength,
                        float factor, int kind) const = 0;
};

class FixedRampProcessorFactory : public IFixedRampProcessorFactory {
public:
    void create(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t position, std::uint64_t rampLength,
                float factor, int kind) const override;
};

} // namespace halvox::velk
