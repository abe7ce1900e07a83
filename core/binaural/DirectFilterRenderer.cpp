/*
 * Renders the direct sound of one source into a response pair. process warps the azimuth, clamps
 * the distance and rotates the position, looks the resulting direction up through the stereo stage
 * or in the HRIR set, and then applies gain and occlusion. The parameters are read from the view
 * again at every call, so a change is heard only once process has run again.
 */
#include "binaural/DirectFilterRenderer.h"

#include "buffers/SphericalPosition.h"
#include "parameters/ParameterSet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace halvox::velk {

DirectFilterRenderer::DirectFilterRenderer(float sampleRate, const ISpatialParameterSetView& v,
                                           const boost::any& clarityHolder, const IHrir& h, bool stereoOut,
                                           const IBinauralComponentFactory& factory)
    : view(&v), clarity(&boost::any_cast<const ExtraParameterSet&>(clarityHolder)), hrir(&h),
      stereoOutput(stereoOut)
{
    const std::uint64_t length = hrir->getHrirLength();
    // The occlusion and Clarity stages keep reading directOcclusion and clarityAmount by
    // reference, so this object must stay at its address for as long as they are used.
    factory.createOcclusionProcessor(occlusion, sampleRate, directOcclusion);
    factory.createClarityProcessor(clarityStage, length, sampleRate, clarityAmount);
    factory.createStereoProcessor(stereo, length, sampleRate);
    if (!occlusion || !clarityStage || !stereo)
        throw std::runtime_error("direct-path renderer: component factory made no stage");
}

float DirectFilterRenderer::warpAzimuth(float az, float p)
{
    if (p <= 1.01f && p >= 0.99f)
        return az;
    const float ninetyToP = std::pow(90.0f, p);
    // Exactly 0, ±90 and everything beyond ±90 pass unchanged, and for a positive p the curve
    // meets them without a jump. With p = 2, 45 degrees becomes 90 · 2025 / 8100 = 22.5.
    if (az > 0.0f && az < 90.0f)
        return 90.0f * std::pow(az, p) / ninetyToP;
    if (az < 0.0f && az > -90.0f)
        return -90.0f * std::pow(std::fabs(az), p) / ninetyToP;
    return az;
}

float DirectFilterRenderer::distanceWeight(float distance, float distanceScale)
{
    const float d = std::max(distance * distanceScale, minimumDistance);
    // At d = 20 the fade is 1 - 13 / 26 = 0.5; the outer max keeps it at 0 from 33 on instead of
    // turning negative.
    const float fade = d <= 7.0f ? 1.0f : std::max(0.0f, 1.0f - (d - 7.0f) / 26.0f);
    return fade / (std::pow(d + 0.7f, 0.75f) + 0.3265f);
}

void DirectFilterRenderer::process(MultichannelBuffer& buffer)
{
    const SphericalPosition source = SphericalPosition::fromView(*view);
    const float azimuth = warpAzimuth(source.getAzimuth(), view->getAzimuthScale());
    const float distance = std::max(source.getDistance() * view->getDistanceScale(), minimumDistance);
    SphericalPosition rendered = SphericalPosition::fromPolar(source.getElevation(), azimuth, distance);
    rendered.rotate(view->getRotationMatrix());
    // The set counts azimuths positive to the left.
    const int lookupAzimuth = -static_cast<int>(rendered.getAzimuth());
    // Both casts drop the fraction toward zero, so 30.7 degrees looks up 30.
    const int lookupElevation = static_cast<int>(rendered.getElevation());

    const float weight = distanceWeight(view->getDistance(), view->getDistanceScale());

    if (stereoOutput) {
        stereo->setElevation(lookupElevation);
        stereo->setAzimuth(lookupAzimuth);
        stereo->process(buffer);
    } else {
        hrir->getHrir(buffer, lookupAzimuth, lookupElevation);
        clarityAmount = clarity->toFraction(clarity->getClarity());
        if (clarityAmount > 0.0f)
            clarityStage->process(buffer);
    }

    // The direct gain is in decibels: -20 dB gives a factor of 0.1 before the distance weight.
    const float gain = std::pow(10.0f, view->getDirectGain() / 20.0f) * weight;
    // The stages above write at most the two HRIR lengths of the Clarity pair into the freshly
    // cleared buffer; the zeros behind them stay zeros at any finite gain, and the buffer of a
    // long room is many times longer than the pair.
    const std::uint64_t written =
        std::isfinite(gain) ? std::min<std::uint64_t>(buffer.getNumFrames(), 2 * hrir->getHrirLength())
                            : buffer.getNumFrames();
    for (std::uint64_t c = 0; c < buffer.getNumChannels(); ++c) {
        float* samples = buffer.getChannel(c);
        if (samples == nullptr)
            continue;
        for (std::uint64_t i = 0; i < written; ++i)
            samples[i] *= gain;
    }

    // Has to be stored before the occlusion stage runs, or the stage would filter with the amount
    // of the previous render.
    directOcclusion = view->getDirectPathOcclusion();
    occlusion->process(buffer);
}

} // namespace halvox::velk
