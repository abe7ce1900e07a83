#pragma once

#include "engine/Processors.h"
#include "rooms/VirtualAcoustics.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>

namespace halvox::velk {

class IHrir;
class ISpatialParameterSetView;
class IExtraParameterSet;
class IUpdateChecker;
class ICrossFader;
class IReflectionMechanic;
class IStereoProcessor;

// Makes the parts of the binaural processor and of its renderers. The direct-path renderer
// uses it while it is constructed for its occlusion, Clarity and stereo stages.
class IBinauralComponentFactory {
public:
    virtual ~IBinauralComponentFactory() = default;

    // `clarity`, when not null, is watched together with the direct path.
    virtual void createUpdateChecker(std::unique_ptr<IUpdateChecker>& out, const ISpatialParameterSetView& view,
                                     bool checkDirectPath, bool checkWalls,
                                     const IExtraParameterSet* clarity) const = 0;
    virtual void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                                  VirtualAcoustics::Type type) const = 0;
    virtual void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                          VirtualAcoustics::Type type) const = 0;
    virtual void createCrossFader(std::unique_ptr<ICrossFader>& out, std::uint64_t channels,
                                  std::uint64_t length) const = 0;
    // Two channels; reads `amount` (0..1) at every process.
    virtual void createOcclusionProcessor(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                          float& amount) const = 0;
    // For HRIR pairs of `length` samples; reads `amount` (the exponent, 0..1) at every process.
    virtual void createClarityProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t length,
                                        float sampleRate, float& amount) const = 0;
    virtual void createStereoProcessor(std::unique_ptr<IStereoProcessor>& out, std::uint64_t length,
                                       float sampleRate) const = 0;
    // `clarityHolder` holds the ExtraParameterSet; `stereoOutput` is the two-channel stereo format.
    virtual void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                            bool stereoOutput, const ISpatialParameterSetView& view,
                                            const boost::any& clarityHolder, const IHrir& hrir) const = 0;
    // Takes the mechanic over.
    virtual void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                          std::uint64_t responseLength, bool stereoOutput,
                                          const ISpatialParameterSetView& view, const IHrir& hrir,
                                          std::unique_ptr<IReflectionMechanic> mechanic) const = 0;
};

} // namespace halvox::velk
