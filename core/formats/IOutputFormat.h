#pragma once

#include <cstdint>

namespace halvox::velk {

class IOutputFormat {
public:
    // The numbers are a contract: saved plug-in states store them.
    enum Format : std::int32_t {
        Binaural = 2,
        Ambix1 = 4,
        Ambix2 = 5,
        Ambix3 = 6,
        Fuma1 = 7,
        Fuma2 = 8,
        Fuma3 = 9,
        Stereo = 11,
        // 21..70: loudspeaker layouts (see the layout table); 21..46, 48, 61, 63, 65 offered,
        // the rest host variants.
    };

    virtual ~IOutputFormat() = default;
    virtual bool isAmbix() const = 0;
    virtual bool isSpeakerLayout() const = 0;
    virtual bool hasLfe() const = 0;
    virtual bool isAmbisonics() const = 0;
    virtual bool isStereo() const = 0;
    virtual bool isBinaural() const = 0;
    virtual std::uint64_t numChannels() const = 0;
    virtual Format getFormat() const = 0;
};

} // namespace halvox::velk
