/*
 * Gives one channel of a stereo source its own direction by swinging the wrapped view's direction
 * sideways by half the stereo width; each angle getter recomputes the whole rotation.
 */
#include "parameters/StereoSpatialParameterSetView.h"

#include <cmath>

namespace halvox::velk {

RotatedDirection rotateDirection(float az, float el, float w)
{
    constexpr float pi = 3.1415927f;
    const float a = az * pi / 180.0f, e = el * pi / 180.0f, r = w * pi / 180.0f;
    // Cosine r times the unit direction plus sine r times the horizontal unit tangent: azimuth 0,
    // elevation 60, w 30 gives azimuth 49.1, elevation 48.6.
    const float X = std::cos(r) * std::cos(e) * std::cos(a) - std::sin(r) * std::sin(a);
    const float Y = std::cos(r) * std::cos(e) * std::sin(a) + std::sin(r) * std::cos(a);
    const float Z = std::cos(r) * std::sin(e);
    return {std::atan2(Y, X) * 180.0f / pi, std::atan2(Z, std::hypot(Y, X)) * 180.0f / pi,
            std::hypot(std::hypot(Y, Z), X)};
}

RotatedDirection StereoSpatialParameterSetView::turned() const
{
    const float w = inner.getStereoWidth() * 0.5f * (channel == 0 ? -1.0f : 1.0f);
    return rotateDirection(inner.getAzimuth(), inner.getElevation(), w);
}

float StereoSpatialParameterSetView::getAzimuth() const { return turned().azimuth; }
float StereoSpatialParameterSetView::getElevation() const { return turned().elevation; }

} // namespace halvox::velk
