/*
 * Builds the concrete input stages and hands them out through their common interface. The control
 * pointers are passed straight on, so the stage constructors do the null check and throw
 * std::invalid_argument. The new stage replaces out only once it is complete, so a throw leaves
 * out as it was.
 */
#include "input/InputProcessorComponentFactory.h"

#include "filters/GenericBiquadCrossfader.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "input/AirFilterProcessor.h"
#include "input/BassBoostProcessor.h"
#include "input/OcclusionProcessor.h"

namespace halvox::velk {

void InputProcessorComponentFactory::createBassBoost(std::unique_ptr<IInPlaceProcessor>& out,
                                                     std::uint64_t blockSize, double sampleRate,
                                                     std::uint64_t channelCount, const bool* bassBoostOn,
                                                     bool binaural) const
{
    // The processor uses both factories in its constructor and keeps no reference to them, so they
    // can be locals here.
    GenericBiquadFilterFactory filters;
    GenericBiquadCrossfaderFactory crossfaders;
    out = std::make_unique<BassBoostProcessor>(blockSize, sampleRate, channelCount, bassBoostOn, binaural, filters,
                                               crossfaders);
}

void InputProcessorComponentFactory::createOcclusion(std::unique_ptr<IInPlaceProcessor>& out, double sampleRate,
                                                     std::uint64_t channelCount, const float* occlusion) const
{
    GenericBiquadFilterFactory filters;
    out = std::make_unique<OcclusionProcessor>(sampleRate, channelCount, occlusion, filters);
}

void InputProcessorComponentFactory::createAirFilter(std::unique_ptr<IInPlaceProcessor>& out, double sampleRate,
                                                     std::uint64_t channelCount, const float* distance) const
{
    GenericBiquadFilterFactory filters;
    // The filters get their first cut-offs from the value behind distance during this call, so it
    // must be set by now.
    out = std::make_unique<AirFilterProcessor>(sampleRate, channelCount, distance, filters);
}

} // namespace halvox::velk
