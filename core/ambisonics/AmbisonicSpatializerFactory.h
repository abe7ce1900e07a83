#pragma once

#include "engine/Processors.h"

namespace halvox::velk {

// Build the encoder of their convention for the format's channel count; the block size is
// not needed.
class AmbixSpatializerFactory : public ISpatializerFactory {
public:
    void create(std::unique_ptr<ISpatializer>& out, std::uint64_t blockSize, double sampleRate,
                const IOutputFormat* format) const override;
};

class FumaSpatializerFactory : public ISpatializerFactory {
public:
    void create(std::unique_ptr<ISpatializer>& out, std::uint64_t blockSize, double sampleRate,
                const IOutputFormat* format) const override;
};

} // namespace halvox::velk
