#pragma once

#include "buffers/SphericalPosition.h"
#include "formats/IOutputFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvox::velk {

struct LayoutSpeaker {
    enum Type : std::int32_t { Regular = 0, Lfe = 1 };
    SphericalPosition position;
    std::int32_t type = Regular;
};

struct LayoutVirtualSpeaker {
    SphericalPosition position;        // a pole: elevation +90 or -90, azimuth 0, 1.5 m
    std::vector<std::uint64_t> speakers; // real speakers that reproduce it
};

struct LayoutTriangle {
    struct Vertex {
        enum Kind : std::int32_t { Real = 0, Virtual = 1 };
        std::int32_t kind = Real;
        std::uint64_t index = 0;
    };
    Vertex vertices[3];
};

struct SpeakerLayout {
    std::int32_t format = 0;
    std::string name;
    std::vector<LayoutSpeaker> speakers;               // output-channel order
    std::vector<LayoutVirtualSpeaker> virtualSpeakers; // top first where there is one
    std::vector<LayoutTriangle> triangles;             // panning order
};

// The constant table of loudspeaker layouts, in table order.
const std::vector<SpeakerLayout>& speakerLayouts();

// Record lookups: linear search, first match; null / false when there is none.
const SpeakerLayout* findSpeakerLayout(std::int32_t format);
bool isSpeakerLayoutFormat(std::int32_t format);

// These throw std::out_of_range("unsupported format") for an id without a record.
const std::string& speakerLayoutName(std::int32_t format);
bool speakerLayoutHasLfe(std::int32_t format);
const std::vector<LayoutSpeaker>& speakerLayoutSpeakers(std::int32_t format);

} // namespace halvox::velk
