#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"
#include "reflections/IReflectionMechanic.h"
#include "reflections/ReflectionList.h"
#include "reflections/SampleShifter.h"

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
    std::uint64_t responseLength;
    std::uint64_t delayLimit; // the last delay that still leaves room for a whole head response
    bool stereo;
    const IHrir& hrir;
    const ISpatialParameterSetView& view;
    std::unique_ptr<IReflectionMechanic> mechanic;
    ReflectionList list;
    std::unique_ptr<IGenericBiquadFilter> lowpass[2];
    std::unique_ptr<IGenericBiquadFilter> highpass;
    MultichannelBuffer work;
    MultichannelBuffer accumulators[2];
    std::unique_ptr<SampleShifter> shifter;
    std::unique_ptr<IInPlaceProcessor> ramp;
    std::unique_ptr<IStereoProcessor> stereoProcessor;
};

} // namespace halvox::velk
