/*
 * Builds the two concrete factories the engine needs and hands their ownership to the caller in
 * one struct.
 */
#include "plugin/HalvoxAudioProcessor.h"

#include "reverb/ReverbFilter.h"
#include "spatial/SpatialProcessorFactory.h"

namespace halvox {

EngineParts createEngineParts()
{
    EngineParts parts;
    parts.spatialProcessorFactory = std::make_unique<velk::SpatialProcessorFactory>();
    parts.reverbFilterFactory = std::make_unique<velk::ReverbFilterFactory>();
    return parts;
}

} // namespace halvox
