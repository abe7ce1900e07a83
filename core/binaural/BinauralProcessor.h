#pragma once

#include "binaural/CrossFader.h"
#include "binaural/FixedRampProcessor.h"
#include "binaural/UpdateChecker.h"
#include "buffers/MultichannelBuffer.h"
#include "convolution/IConvolution.h"
#include "engine/Processors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

class ISpatialParameterSetView;

// Makes the parts of one binaural processor; discarded once the processor stands.
class IBinauralProcessorBuilder {
public:
    virtual ~IBinauralProcessorBuilder() = default;
    virtual std::uint64_t getNumEars() const = 0;
    // L: the samples of the rendered pair that the convolutions use (P x B of them).
    virtual std::uint64_t getResponseLength() const = 0;
    virtual void createRenderers(std::vector<std::unique_ptr<IInPlaceProcessor>>& out) const = 0;
    virtual void createUpdateChecker(std::unique_ptr<IUpdateChecker>& out) const = 0;
    virtual void createCrossFader(std::unique_ptr<ICrossFader>& out) const = 0;
    virtual void createConvolutions(std::vector<std::unique_ptr<IConvolution>>& out) const = 0;
    virtual void createReflectionRenderer(std::unique_ptr<IInPlaceProcessor>& out) const = 0;
    virtual void createDirectFilterRenderer(std::unique_ptr<IInPlaceProcessor>& out) const = 0;
    // Frames per channel of the response buffer: L + B, and never less than the direct-path
    // renderer writes (two HRIR lengths: the Clarity stage's filtered pair).
    virtual std::uint64_t getResponseBufferLength() const = 0;
};

// The spatial processor of the binaural and plain-stereo outputs: renders the response pair
// (direct sound, then early reflections) when something changed and convolves the source
// with it, cross-fading from the old pair unless performance mode is on.
//
// For the cross-fade each ear has two convolutions that both take every block, so both keep
// the whole input history; one holds the pair that plays, the other is free. A new pair goes
// to the free one, which then plays, so each pair is transformed once. A pair that is the
// very one playing (a still source renders the same floats every block) is not handed over
// at all: the new signal is then the old one.
class BinauralProcessor : public ISpatialProcessor {
public:
    BinauralProcessor(std::uint64_t blockSize, bool performanceMode, const ISpatialParameterSetView& view,
                      const IBinauralProcessorBuilder& builder, const IFixedRampProcessorFactory& ramps);

    // in: the source block in channel 0 (B samples); out: two channels of B samples.
    void process(const MultichannelBuffer& in, MultichannelBuffer& out) override;

private:
    static std::uint64_t partnerOf(std::uint64_t index) { return index < 2 ? index + 2 : index - 2; }
    // Whether channel e of the response is, bit for bit, the pair that ear e plays.
    bool isHeld(std::uint64_t e) const;
    void hold(std::uint64_t e);

    std::uint64_t blockSize;
    std::uint64_t ears;
    bool performanceMode;
    std::uint64_t responseLength;
    const ISpatialParameterSetView& view;
    std::unique_ptr<IUpdateChecker> updateChecker;
    std::unique_ptr<ICrossFader> crossFader;
    std::vector<std::unique_ptr<IConvolution>> convolutions; // ear e, then its partner at e + 2
    std::uint64_t playing[2] = {0, 1};                       // per ear: the convolution that holds the pair
    MultichannelBuffer response;
    MultichannelBuffer held;      // the pair the playing convolutions hold, as it was handed to them
    bool heldKnown = false;       // false until the first pair was handed over
    MultichannelBuffer idle;      // 1 x B: where the free convolution's output goes when nobody needs it
    std::vector<std::unique_ptr<IInPlaceProcessor>> renderers;
    std::unique_ptr<IInPlaceProcessor> ramp;
};

} // namespace halvox::velk
