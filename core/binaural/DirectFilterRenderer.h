#pragma once

#include "binaural/IBinauralComponentFactory.h"
#include "binaural/StereoProcessor.h"
#include "data/IHrir.h"
#include "engine/Processors.h"
#include "parameters/IParameterSet.h"

#include <boost/any.hpp>

#include <memory>

namespace halvox::velk {

// Writes the direct sound into a freshly cleared response pair: the HRIR of the source
// direction with Clarity (binaural) or the two-tap panning response (plain stereo), scaled by
// the direct gain and the distance law, then through the direct-path occlusion filter.
class DirectFilterRenderer : public IInPlaceProcessor {
public:
    static constexpr float minimumDistance = 0.1f;

    // Throws boost::bad_any_cast when the holder does not hold an ExtraParameterSet.
    DirectFilterRenderer(float sampleRate, const ISpatialParameterSetView& view, const boost::any& clarityHolder,
                         const IHrir& hrir, bool stereoOutput, const IBinauralComponentFactory& factory);

    // buffer: two channels with room for twice the HRIR length.
    void process(MultichannelBuffer& buffer) override;

    // Frontal warp of the azimuth by the azimuth scale p: 90 · (|az| / 90)^p inside ±90 degrees.
    static float warpAzimuth(float azimuth, float scale);
    // 1 / ((d + 0.7)^0.75 + 0.3265), faded out linearly between 7 m and 33 m; d from distance × scale.
    static float distanceWeight(float distance, float distanceScale);

private:
    const ISpatialParameterSetView* view;
    const IExtraParameterSet* clarity;
    const IHrir* hrir;
    bool stereoOutput;
    float directOcclusion = 0.0f;
    float clarityAmount = 0.0f;
    std::unique_ptr<IInPlaceProcessor> occlusion;
    std::unique_ptr<IInPlaceProcessor> clarityStage;
    std::unique_ptr<IStereoProcessor> stereo;
};

} // namespace halvox::velk
