#pragma once

#include "buffers/RotationMatrix.h"

namespace halvox::velk {

class ISpatialParameterSetView;

struct CartesianPoint {
    float x = 0, y = 0, z = 0;
};

// A point in polar and cartesian form at once. Degrees and metres; azimuth 0 in front,
// negative to the left; x to the right, y up, z to the front.
class SphericalPosition {
public:
    SphericalPosition() = default;

    static SphericalPosition fromPolar(float elevation, float azimuth, float distance);
    static SphericalPosition fromCartesian(float x, float y, float z);
    // Azimuth, elevation and raw (unscaled) distance of the view.
    static SphericalPosition fromView(const ISpatialParameterSetView& view);

    static CartesianPoint polarToCartesian(float distance, float elevation, float azimuth);
    static float radiansToDegrees();

    void limitDistance(float maximumDistance);
    void rotate(const RotationMatrix& matrix);

    float getElevation() const { return elevation; }
    float getAzimuth() const { return azimuth; }
    float getDistance() const { return distance; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }

private:
    float elevation = 0, azimuth = 0, distance = 0, x = 0, y = 0, z = 0;
};

} // namespace halvox::velk
