/*
 * Holds the arithmetic shared by the reflection mechanics. At construction a preset becomes
 * entries at the running rate; at each update the source direction comes first, then the angle
 * helpers and the delay limit shape the list, and the level scales the gains last.
 */
#include "reflections/ReflectionMath.h"

#include "buffers/SphericalPosition.h"
#include "parameters/IParameterSet.h"
#include "reflections/ReflectionPreset.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float warpLimit = 90.0f;
constexpr float minimumDistance = 0.1f;
constexpr float fadeStart = 7.0f;
constexpr float fadeLength = 26.0f;
constexpr float presetGainScale = 0.55f;

float warpAzimuth(float az, float p)
{
    // Exponents within 0.01 of 1 leave the azimuth alone, and so does NaN.
    if (!(p > 1.01f || p < 0.99f))
        return az;
    // Keeps 0 and 90 fixed and bends what lies between: with p = 2, 45 becomes 22.5.
    if (az > 0.0f && az < warpLimit)
        return std::pow(az, p) * warpLimit / std::pow(warpLimit, p);
    if (az < 0.0f && az > -warpLimit)
        return std::pow(std::fabs(az), p) * -warpLimit / std::pow(warpLimit, p);
    return az;
}
} // namespace

ReflectionSource reflectionSource(const ISpatialParameterSetView& view)
{
    const SphericalPosition raw = SphericalPosition::fromView(view);
    const float az = warpAzimuth(raw.getAzimuth(), view.getAzimuthScale());
    float d = raw.getDistance() * view.getDistanceScale();
    if (d <= minimumDistance)
        d = minimumDistance;
    // Warp and distance floor come before the head rotation, so they act on the unrotated
    // direction. Elevation is the first argument here.
    SphericalPosition p = SphericalPosition::fromPolar(raw.getElevation(), az, d);
    p.rotate(view.getRotationMatrix());
    return {-p.getAzimuth(), p.getElevation(), p.getDistance()};
}

float reflectionLevel(const ISpatialParameterSetView& view, float presetGain)
{
    const float m = std::max(view.getDistance() * view.getDistanceScale(), minimumDistance);
    // Linear fade: 20 m gives 1 - 13 / 26 = 0.5, and 33 m or more gives 0.
    const float fade = m <= fadeStart ? 1.0f : std::max(1.0f - (m - fadeStart) / fadeLength, 0.0f);
    return fade * std::pow(10.0f, view.getReflectionGain() / 20.0f) * presetGain;
}

std::int32_t wrapAzimuth(float degrees)
{
    const auto w = static_cast<std::int32_t>(degrees);
    // The remainder keeps the sign, so one turn of correction is enough: 190 becomes -170, and
    // -180 becomes 180.
    std::int32_t r = w % 360;
    if (r <= -180)
        r += 360;
    else if (r > 180)
        r -= 360;
    return r;
}

std::int32_t clampElevation(float degrees)
{
    return std::clamp(static_cast<std::int32_t>(degrees), -75, 75);
}

void applyDelayLimit(ReflectionList& list, std::int32_t limit)
{
    // Subtracting the remainder keeps late reflections from all landing on one sample: limit 4000
    // turns 4150 into 3950.
    for (Reflection& r : list)
        if (r.delay > limit)
            r.delay = limit - r.delay % 100;
}

std::uint64_t scaledWindow(float sampleRate, std::uint64_t length)
{
    // Rounds up to a whole sample: 8192 at 48 kHz gives 8917.
    return static_cast<std::uint64_t>(std::ceil(sampleRate / 44100.0f * static_cast<float>(length)));
}

std::int32_t scaledDelay(float sampleRate, std::int32_t delay)
{
    return static_cast<std::int32_t>(static_cast<float>(delay) * (sampleRate / 44100.0f));
}

std::vector<Reflection> presetReflections(const ReflectionPreset& preset, float sampleRate, bool active)
{
    std::vector<Reflection> entries;
    entries.reserve(preset.count);
    for (std::size_t i = 0; i < preset.count; ++i) {
        Reflection r;
        r.azimuth = preset.azimuths[i];
        r.elevation = preset.elevations[i];
        r.delay = scaledDelay(sampleRate, preset.delays[i]);
        r.accumulator = preset.accumulators[i];
        r.gain = preset.gains[i] * presetGainScale;
        r.active = active;
        entries.push_back(r);
    }
    return entries;
}

} // namespace halvox::velk
