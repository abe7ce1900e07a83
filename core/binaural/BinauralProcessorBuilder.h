#pragma once

#include "binaural/BinauralProcessor.h"
#include "binaural/IBinauralComponentFactory.h"
#include "parameters/IParameterSet.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>

namespace halvox::velk {

class IHrir;

// The samples at the end of a rendered response that its tail taper shapes.
inline constexpr std::uint64_t responseTailRamp = 15;

// L for a room: the room's reflection window (8192 in real-time mode, B for "Direct Signal")
// at the running rate, never shorter than one block, nor than the direct response (the HRIR
// or the stereo pair, directLength samples) with the tail taper behind it, so that the
// direct sound is heard whole at every block size.
std::uint64_t responseLengthFor(float sampleRate, std::uint64_t blockSize,
                                const IParameterSet::IReloadParameterSet& snapshot, std::uint64_t directLength = 0);

class BinauralProcessorBuilder : public IBinauralProcessorBuilder {
public:
    BinauralProcessorBuilder(float sampleRate, std::uint64_t blockSize, const ISpatialParameterSetView& view,
                             const boost::any& clarityHolder, const IHrir& hrir,
                             std::unique_ptr<IParameterSet::IReloadParameterSet> snapshot,
                             std::unique_ptr<IBinauralComponentFactory> components,
                             std::unique_ptr<IConvolutionFactory> convolutions);

    std::uint64_t getNumEars() const override { return 2; }
    std::uint64_t getResponseLength() const override { return responseLength; }
    void createRenderers(std::vector<std::unique_ptr<IInPlaceProcessor>>& out) const override;
    void createUpdateChecker(std::unique_ptr<IUpdateChecker>& out) const override;
    void createCrossFader(std::unique_ptr<ICrossFader>& out) const override;
    void createConvolutions(std::vector<std::unique_ptr<IConvolution>>& out) const override;
    void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out) const override;
    void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out) const override;
    std::uint64_t getResponseBufferLength() const override;

private:
    float sampleRate;
    std::uint64_t blockSize;
    const ISpatialParameterSetView& view;
    const boost::any& clarityHolder;
    const IHrir& hrir;
    std::unique_ptr<IParameterSet::IReloadParameterSet> snapshot;
    std::unique_ptr<IBinauralComponentFactory> components;
    std::unique_ptr<IConvolutionFactory> convolutionFactory;
    std::uint64_t responseLength;
};

} // namespace halvox::velk
