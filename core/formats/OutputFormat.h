#pragma once

#include "formats/IOutputFormat.h"

namespace halvox::velk {

// A small value object around a format id.
class OutputFormat : public IOutputFormat {
public:
    explicit OutputFormat(Format f = Binaural) : format(f) {}
    explicit OutputFormat(std::int32_t id) : format(static_cast<Format>(id)) {}

    bool isAmbix() const override;
    bool isSpeakerLayout() const override;
    bool hasLfe() const override;
    bool isAmbisonics() const override;
    bool isStereo() const override;
    bool isBinaural() const override;
    std::uint64_t numChannels() const override;
    Format getFormat() const override { return format; }

private:
    Format format;
};

// Channel count of a non-layout format from the fixed map; ids without an entry answer 2
// (they render on the binaural path). Never mutates shared state.
std::uint64_t channelCountOfNonLayoutFormat(std::int32_t format);

} // namespace halvox::velk
