/*
 * Decides whether the rendered response is out of date by comparing the current parameter values
 * with those stored at an earlier call. The position goes through the same steps as in the
 * direct-path renderer, so a move that ends at the same whole degrees and the same distance causes
 * no new render. A check also stores what it read, so a change is reported once and the caller
 * must act on it then.
 */
#include "binaural/UpdateChecker.h"

#include "buffers/SphericalPosition.h"
#include "parameters/IParameterSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvox::velk {

namespace {
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The frontal warp of the direct-path renderer.
float warpAzimuth(float az, float p)
{
    if (!(p > 1.01f || p < 0.99f))
        return az;
    if (az > 0.0f && az < 90.0f)
        return 90.0f * std::pow(az, p) / std::pow(90.0f, p);
    if (az < 0.0f && az > -90.0f)
        return -90.0f * std::pow(std::fabs(az), p) / std::pow(90.0f, p);
    return az;
}

// Stores `now` and reports true when it differs from the cache (NaN never equals).
template <typename T>
bool differs(T& cached, T now)
{
    const bool changed = !(cached == now);
    cached = now;
    return changed;
}
} // namespace

UpdateChecker::UpdateChecker(const ISpatialParameterSetView& v, bool direct, bool wallsToo,
                             const IExtraParameterSet* clarityAmountSource)
    : view(v), clarity(clarityAmountSource), directGain(nan), reflectionGain(nan), reflectionLowPass(nan),
      reflectionHighPass(nan), directOcclusion(nan), distanceGain(nan), distance(nan), clarityAmount(nan),
      checkDirectPath(direct), checkWalls(wallsToo)
{
    // No value equals NaN, so the first wall check finds a difference whatever the walls are.
    walls.fill(nan);
}

bool UpdateChecker::directPathChanged()
{
    const SphericalPosition raw = SphericalPosition::fromView(view);
    const float az = warpAzimuth(raw.getAzimuth(), view.getAzimuthScale());
    const float d = std::max(raw.getDistance() * view.getDistanceScale(), 0.1f);
    SphericalPosition p = SphericalPosition::fromPolar(raw.getElevation(), az, d);
    p.rotate(view.getRotationMatrix());

    const float lawDistance = std::max(view.getDistance() * view.getDistanceScale(), 0.1f);
    const float law = 1.0f / (std::pow(lawDistance + 0.7f, 0.75f) + 0.3265f);

    // Every value is compared and stored, so a change of one leaves the others current too.
    bool changed = !primed;
    // The first call counts as a change by itself; azimuth and elevation start at 0, a direction
    // the source can really have.
    primed = true;
    changed |= differs(directGain, view.getDirectGain());
    changed |= differs(reflectionGain, view.getReflectionGain());
    changed |= differs(reflectionLowPass, view.getReflectionLowPass());
    changed |= differs(reflectionHighPass, view.getReflectionHighPass());
    changed |= differs(directOcclusion, view.getDirectPathOcclusion());
    changed |= differs(distanceGain, law);
    // Truncated like the renderer's lookup: a turn from 30.2 to 30.9 degrees stays 30 and is no
    // change, while one to 31 is.
    changed |= differs(azimuth, static_cast<std::int32_t>(p.getAzimuth()));
    changed |= differs(elevation, static_cast<std::int32_t>(p.getElevation()));
    changed |= differs(distance, p.getDistance());
    if (clarity != nullptr)
        changed |= differs(clarityAmount, clarity->getClarity());
    return changed;
}

bool UpdateChecker::hasChanged()
{
    // With checkDirectPath off the short circuit skips the comparison and stable is false, so the
    // result is true whatever the walls do.
    const bool stable = checkDirectPath && !directPathChanged();

    bool wallsSame = true;
    // Runs even when the direct path has already changed, so that one call brings both caches up
    // to date and the next does not report the walls again.
    if (checkWalls) {
        const std::array<float, 6> now{view.getTopWall(),   view.getBottomWall(), view.getLeftWall(),
                                       view.getRightWall(), view.getFrontWall(),  view.getBackWall()};
        for (std::size_t i = 0; i < now.size(); ++i)
            if (!(now[i] == walls[i]))
                wallsSame = false;
        if (!wallsSame)
            walls = now;
    }
    return !(stable && wallsSame);
}

} // namespace halvox::velk
