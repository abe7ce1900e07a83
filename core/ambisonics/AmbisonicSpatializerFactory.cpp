/*
 * Builds the encoder for either Ambisonic convention and sizes it by the output format's channel
 * count. format must not be null; it is read during the call, and the encoder receives just the
 * count.
 */
#include "ambisonics/AmbisonicSpatializerFactory.h"

#include "ambisonics/AmbisonicSpatializer.h"

namespace halvox::velk {

void AmbixSpatializerFactory::create(std::unique_ptr<ISpatializer>& out, std::uint64_t, double sampleRate,
                                     const IOutputFormat* format) const
{
    out = std::make_unique<AmbisonicSpatializer<AmbixAmbisonicsField>>(format->numChannels(), sampleRate);
}

void FumaSpatializerFactory::create(std::unique_ptr<ISpatializer>& out, std::uint64_t, double sampleRate,
                                    const IOutputFormat* format) const
{
    out = std::make_unique<AmbisonicSpatializer<FumaAmbisonicsField>>(format->numChannels(), sampleRate);
}

} // namespace halvox::velk
