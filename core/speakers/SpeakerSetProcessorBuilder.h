#pragma once

#include "formats/SpeakerLayouts.h"
#include "speakers/SpeakerSetProcessor.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// Fills a loudspeaker panner from a layout record: speakers in channel order, then the
// virtual speakers, then the triangles.
class SpeakerSetProcessorBuilder {
public:
    // Throws std::out_of_range "no such output format" for an id without a layout record.
    static void create(std::unique_ptr<ISpatializer>& out, std::int32_t format,
                       std::unique_ptr<ISpeakerSetProcessor> processor);

    // Throws std::out_of_range "no such speaker type" or "no such speaker kind" for a record
    // with an unknown speaker type or triangle-vertex kind; out is left as it was.
    static void create(std::unique_ptr<ISpatializer>& out, const SpeakerLayout& layout,
                       std::unique_ptr<ISpeakerSetProcessor> processor);
};

} // namespace halvox::velk
