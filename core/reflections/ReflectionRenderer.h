#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"
#include "filters/BiquadLanes.h"
#include "reflections/IReflectionMechanic.h"
#include "reflections/ReflectionList.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

class IHrir;
class ISpatialParameterSetView;
class IBinauralComponentFactory;
class IGenericBiquadFilter;
class IGenericBiquadFilterFactory;
class IFixedRampProcessorFactory;
class IStereoProcessor;

// Early reflections of the binaural and plain-stereo outputs, written as an impulse response:
// one head-related (or panning) response per reflection at its delay, filtered per branch,
// added into the response pair that the binaural processor convolves.
//
// It runs in every block, so it touches only what sounds: each head response is added into
// its branch's accumulator at its delay (the samples a shifted copy would hold), and the
// filters start at the earliest reflection, where their state leaves rest. When the filters
// can tell their coefficients, the four low-pass recursions (two branches by two ears) and the
// two high-pass ones run side by side in one pass; each still computes the floats it would
// compute alone. A still source gives the filters the same floats in every block: then the
// filtered output of the last render is added again.
class ReflectionRenderer : public IInPlaceProcessor {
public:
    ReflectionRenderer(float sampleRate, std::uint64_t responseLength, bool stereo, const ISpatialParameterSetView& view,
                       const IHrir& hrir, std::unique_ptr<IReflectionMechanic> mechanic,
                       const IBinauralComponentFactory& components, const IGenericBiquadFilterFactory& filters,
                       const IFixedRampProcessorFactory& ramps);
    ~ReflectionRenderer() override;

    // Adds the reflections into channels 0 and 1 of the response buffer.
    void process(MultichannelBuffer& response) override;

private:
    // The filters one at a time over the whole accumulators, for filters that cannot run side by side.
    void filterEachOnItsOwn(MultichannelBuffer& response, std::uint64_t highest);
    // What the side-by-side filters run with, compared bit for bit between renders.
    struct FilterSettings {
        BiquadCoefficients lowpass[2], highpass;
        float lowpassGain[2], highpassGain;
    };
    // The filters side by side from `begin`, where the accumulators start to hold something,
    // up to `end`, after which they are silent and only the filters' tails remain; their
    // output from `begin` to `frames` goes into `filtered`.
    void filterSideBySide(const FilterSettings& settings, std::uint64_t begin, std::uint64_t end,
                          std::uint64_t frames);
    // Whether the last side-by-side render filtered exactly these accumulators with these settings.
    bool filteredAlready(const FilterSettings& settings, std::uint64_t begin, std::uint64_t end,
                         std::uint64_t frames) const;

    std::uint64_t responseLength;
    std::uint64_t delayLimit; // the last delay that still leaves room for a whole head response
    bool stereo;
    const IHrir& hrir;
    const ISpatialParameterSetView& view;
    std::unique_ptr<IReflectionMechanic> mechanic;
    ReflectionList list;
    std::unique_ptr<IGenericBiquadFilter> lowpass[2];
    std::unique_ptr<IGenericBiquadFilter> highpass;
    MultichannelBuffer work; // one head response pair, before it is placed at its delay
    MultichannelBuffer accumulators[2];
    // Frames of the accumulators that may hold something; everything else is zero.
    std::uint64_t usedBegin = 0, usedEnd = 0;
    BiquadLanes lowpassLanes;  // lane 2k + c: low-pass k on ear c
    BiquadLanes highpassLanes; // lane c: the high-pass on ear c
    // The last side-by-side render: its settings, range and accumulators (over the range), and
    // its filtered output per ear (2 x N frames), valid from `filteredBegin` to `filteredFrames`.
    bool filteredValid = false;
    FilterSettings filteredSettings{};
    std::uint64_t filteredBegin = 0, filteredEnd = 0, filteredFrames = 0;
    MultichannelBuffer filteredInputs[2];
    MultichannelBuffer filtered;
    std::unique_ptr<IInPlaceProcessor> ramp;
    std::unique_ptr<IStereoProcessor> stereoProcessor;
};

} // namespace halvox::velk
