/*
 * Declares the factory that can supply the binaural builder with its renderers, processors and
 * cross-fader. Each method hands its result to the caller through out, who then owns it, and is
 * const because nothing is kept between calls. Calls may come in any order, except that a
 * reflection mechanic has to exist before the reflection renderer that takes it over.
 */
#pragma once

#include "binaural/IBinauralComponentFactory.h"

namespace halvox::velk {

class BinauralComponentFactory : public IBinauralComponentFactory {
public:
    void createUpdateChecker(std::unique_ptr<IUpdateChecker>& out, const ISpatialParameterSetView& view,
                             bool checkDirectPath, bool checkWalls, const IExtraParameterSet* clarity) const override;
    void createRealtimeReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                          VirtualAcoustics::Type type) const override;
    void createReflectionMechanic(std::unique_ptr<IReflectionMechanic>& out, float sampleRate,
                                  VirtualAcoustics::Type type) const override;
    // channels comes before length; both are 64-bit integers, so the compiler cannot catch a swap.
    void createCrossFader(std::unique_ptr<ICrossFader>& out, std::uint64_t channels,
                          std::uint64_t length) const override;
    void createOcclusionProcessor(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                  float& amount) const override;
    // amount is a non-const reference, so a temporary or a constant cannot be passed.
    void createClarityProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t length, float sampleRate,
                                float& amount) const override;
    void createStereoProcessor(std::unique_ptr<IStereoProcessor>& out, std::uint64_t length,
                               float sampleRate) const override;
    void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate, bool stereoOutput,
                                    const ISpatialParameterSetView& view, const boost::any& clarityHolder,
                                    const IHrir& hrir) const override;
    // mechanic is taken by value: callers have to std::move theirs, which is null afterwards.
    void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out, float sampleRate,
                                  std::uint64_t responseLength, bool stereoOutput,
                                  const ISpatialParameterSetView& view, const IHrir& hrir,
                                  std::unique_ptr<IReflectionMechanic> mechanic) const override;
};

} // namespace halvox::velk
