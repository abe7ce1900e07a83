/*
 * Converts a point between polar and cartesian form and keeps both in step. fromPolar is the
 * common exit: fromView, limitDistance and rotate all hand it angles and a distance, and it
 * recomputes x, y and z. fromCartesian goes the other way and stores the coordinates it was given
 * untouched.
 */
#include "buffers/SphericalPosition.h"

#include "parameters/IParameterSet.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float toDegrees = 57.295776f;

float rad(float degrees) { return degrees / 180.0f * pi; }
} // namespace

float SphericalPosition::radiansToDegrees()
{
    static const float value = toDegrees; // thread-safe first use
    return value;
}

CartesianPoint SphericalPosition::polarToCartesian(float d, float el, float az)
{
    const float e = rad(el), a = rad(az);
    return {d * std::cos(e) * std::sin(a), d * std::sin(e), d * std::cos(e) * std::cos(a)};
}

SphericalPosition SphericalPosition::fromPolar(float el, float az, float d)
{
    SphericalPosition p;
    p.elevation = el;
    p.azimuth = az;
    p.distance = d;
    const auto c = polarToCartesian(d, el, az);
    p.x = c.x;
    p.y = c.y;
    p.z = c.z;
    return p;
}

SphericalPosition SphericalPosition::fromCartesian(float x, float y, float z)
{
    SphericalPosition p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.distance = std::sqrt(x * x + z * z + y * y);
    // atan2(z, x) measures from the x axis, so 90 minus it measures from the front: x = -1, z = -1
    // gives an angle of -135, then 225, which wraps to -135.
    float az = 90.0f - radiansToDegrees() * std::atan2(z, x);
    if (az > 180.0f)
        az -= 360.0f;
    p.azimuth = az;
    if (p.distance > 0.0f) {
        // Rounding can push y / d just past 1; keep acos in its domain.
        const float ratio = std::clamp(y / p.distance, -1.0f, 1.0f);
        p.elevation = 90.0f - radiansToDegrees() * std::acos(ratio);
    } else {
        // At the origin y / d would be 0 / 0; a fixed elevation keeps NaN out.
        p.elevation = 90.0f;
    }
    return p;
}

SphericalPosition SphericalPosition::fromView(const ISpatialParameterSetView& view)
{
    return fromPolar(view.getElevation(), view.getAzimuth(), view.getDistance());
}

void SphericalPosition::limitDistance(float limit)
{
    if (distance > limit)
        *this = fromPolar(elevation, azimuth, limit);
}

void SphericalPosition::rotate(const RotationMatrix& matrix)
{
    if (matrix.isIdentityBitwise())
        return;
    const auto& m = matrix.m;
    const float X = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    const float Y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    const float Z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];

    float a;
    if (std::fabs(Z) < 0.001f)
        a = X < 0.0f ? -pi / 2.0f : pi / 2.0f;
    else
        a = std::atan2(X, Z);
    if (a < 0.0f)
        a += twoPi;

    float deg = a * toDegrees;
    // Clamps to 0 ... 360 without a branch: 270 gives (270 - 90 + 360) / 2 = 270, which then wraps
    // to -90, the left side.
    deg = (std::fabs(deg) - std::fabs(deg - 360.0f) + 360.0f) * 0.5f;
    if (deg > 180.0f)
        deg -= 360.0f;

    // The 0.001 pulls the elevation slightly towards the horizon: straight up at Y = 1 gives about
    // 89.94 degrees.
    const float el = toDegrees * std::atan2(Y, std::sqrt(X * X + Z * Z) + 0.001f);
    const float d = std::sqrt(X * X + Z * Z + Y * Y);
    *this = fromPolar(el, deg, d);
}

} // namespace halvox::velk
