/*
 * Places a mono source in an Ambisonic or loudspeaker output. Each block clears the output, lets
 * the reflections write first if there are any, then turns the view's current values into a
 * direction, a gain and an LFE level for the spatializer.
 */
#include "spatial/SpatialProcessor.h"

#include "reverb/ReverbLevels.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float warpLimit = 90.0f;
constexpr float minimumDistance = 0.1f;
constexpr float fadeStart = 7.0f;
constexpr float fadeLength = 26.0f;
constexpr float distanceOffset = 0.7f;
constexpr float distanceExponent = 0.75f;
constexpr float additiveTerm = 0.3265f;

ChannelView sourceOf(const MultichannelBuffer& input)
{
    // An empty input yields an empty view instead of asking the buffer for a channel it lacks.
    if (input.getNumChannels() == 0 || input.getNumFrames() == 0)
        return {};
    return input.getChannelView(0);
}
} // namespace

float warpAzimuth(float az, float p)
{
    if (p <= 1.01f && p >= 0.99f)
        return az;
    // Dividing by 90^p keeps 90 degrees fixed, so the warp meets the unwarped rear without a jump:
    // with p = 2, 45 degrees becomes 2025 * 90 / 8100 = 22.5.
    if (az > 0.0f && az < warpLimit)
        return std::pow(az, p) * warpLimit / std::pow(warpLimit, p);
    // Warps the magnitude and restores the sign, as std::pow gives NaN for a negative base with a
    // fractional exponent.
    if (az < 0.0f && az > -warpLimit)
        return -(std::pow(std::fabs(az), p) * warpLimit / std::pow(warpLimit, p));
    return az;
}

float directDistanceGain(float distance)
{
    const float d = std::max(distance, minimumDistance);
    // At 20 m the fade is 1 - 13 / 26 = 0.5; beyond 33 m the max holds it at 0 rather than letting
    // it turn negative.
    const float fade = d <= fadeStart ? 1.0f : std::max(1.0f - (d - fadeStart) / fadeLength, 0.0f);
    return fade / (std::pow(d + distanceOffset, distanceExponent) + additiveTerm);
}

SpatialProcessor::SpatialProcessor(std::uint64_t blockSize, double sampleRate, float k,
                                   const ISpatialParameterSetView& v, const IOutputFormat& format,
                                   const ISpatializerFactory& spatializers, std::unique_ptr<IReflections> r)
    : view(v), outputScale(k), reflections(std::move(r))
{
    spatializers.create(spatializer, blockSize, sampleRate, &format);
}

void SpatialProcessor::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    output.clear();
    const ChannelView source = sourceOf(input);
    if (reflections)
        reflections->process(source, output, view);

    const float azimuth = warpAzimuth(view.getAzimuth(), view.getAzimuthScale());
    const float elevation = view.getElevation();
    const float gain = directDistanceGain(view.getDistance() * view.getDistanceScale())
        * decibelsToGain(view.getDirectGain()) * outputScale;
    const float lfe = lfeLevel(view.getLfeGain());

    spatializer->setPosition({azimuth, elevation, true}, gain, lfe);
    spatializer->process(source, output);
}

} // namespace halvox::velk
