#pragma once

#include "engine/Processors.h"

namespace halvox::velk {

// Builds the loudspeaker panner of a layout format with its virtual-heights filters.
class SpeakerSetProcessorFactory : public ISpatializerFactory {
public:
    // Throws std::out_of_range "no such output format" for a format without a layout.
    void create(std::unique_ptr<ISpatializer>& out, std::uint64_t blockSize, double sampleRate,
                const IOutputFormat* format) const override;
};

} // namespace halvox::velk
