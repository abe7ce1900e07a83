/*
 * Makes the concrete parts of the binaural renderer and returns each through a unique_ptr of its
 * interface type. The methods either call a constructor directly or go through a further factory
 * made on the stack. Such helper factories end with the call, so a part has to finish with them in
 * its constructor. Where a constructor is called here, assigning to out destroys the object it
 * held before. The class keeps no state of its own.
 */
#include "binaural/BinauralComponentFactory.h"

#include "binaural/CrossFader.h"
#include "binaural/DirectFilterRenderer.h"
#include "binaural/FixedRampProcessor.h"
#include "binaural/StereoProcessor.h"
#include "binaural/UpdateChecker.h"
#include "clarity/ClarityCore.h"
#include "clarity/ClarityProcessor.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "input/OcclusionProcessor.h"
#include "reflections/ReflectionMechanicFactory.h"
#include "reflections/ReflectionRenderer.h"

namespace halvox::velk {

// view is handed on as a reference and clarity as a pointer, which the builder leaves null when
// there is no Clarity amount to watch.
void BinauralComponentFactory::createUpdateChecker(std::unique_ptr<IUpdateChecker>& out,
                                                   const ISpatialParameterSetView& view, bool checkDirectPath,
                                                   bool checkWalls, const IExtraParameterSet* clarity) const
{
    out = std::make_unique<UpdateChecker>(view, checkDirectPath, checkWalls, clarity);
}

// Differs from createReflectionMechanic in the factory method it calls; the sample rate and room
// type go through unchanged.
void BinauralComponentFactory::createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out,
                                                                float sampleRate, VirtualAcoustics::Type type) const
{
    ReflectionMechanicFactory().createRealtimeReflectionMechanic(out, sampleRate, type);
}

void BinauralComponentFactory::createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                                        VirtualAcoustics::Type type) const
{
    ReflectionMechanicFactory().createReflectionMechanic(out, sampleRate, type);
}

void BinauralComponentFactory::createCrossFader(std::unique_ptr<ICrossFader>& out, std::uint64_t channels,
                                                std::uint64_t length) const
{
    out = std::make_unique<CrossFader>(channels, length);
}

// The processor receives the address of amount, not its value, so the caller's float must live as
// long as the processor may read it.
void BinauralComponentFactory::createOcclusionProcessor(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                                        float& amount) const
{
    const GenericBiquadFilterFactory filters;
    out = std::make_unique<OcclusionProcessor>(sampleRate, 2, &amount, filters);
}

void BinauralComponentFactory::createClarityProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t length,
                                                      float sampleRate, float& amount) const
{
    const ClarityCoreFactory cores;
    out = std::make_unique<ClarityProcessor>(length, sampleRate, amount, cores);
}

void BinauralComponentFactory::createStereoProcessor(std::unique_ptr<IStereoProcessor>& out, std::uint64_t length,
                                                     float sampleRate) const
{
    // The cast drops any fraction: a rate of 44100.5 would arrive as 44100.
    out = std::make_unique<StereoProcessor>(length, static_cast<int>(sampleRate));
}

void BinauralComponentFactory::createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                                          bool stereoOutput, const ISpatialParameterSetView& view,
                                                          const boost::any& clarityHolder, const IHrir& hrir) const
{
    // The last argument hands over this factory itself, as a source of further parts for the
    // renderer.
    out = std::make_unique<DirectFilterRenderer>(sampleRate, view, clarityHolder, hrir, stereoOutput, *this);
}

void BinauralComponentFactory::createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                                        std::uint64_t responseLength, bool stereoOutput,
                                                        const ISpatialParameterSetView& view, const IHrir& hrir,
                                                        std::unique_ptr<IReflectionMechanic> mechanic) const
{
    const GenericBiquadFilterFactory filters;
    const FixedRampProcessorFactory ramps;
    // The mechanic came in by value and is moved on, so its ownership passes to the renderer.
    out = std::make_unique<ReflectionRenderer>(sampleRate, responseLength, stereoOutput, view, hrir,
                                               std::move(mechanic), *this, filters, ramps);
}

} // namespace halvox::velk
