#pragma once

#include "parameters/IParameterSet.h"

namespace halvox::velk {

struct RotatedDirection {
    float azimuth, elevation, length;
};

// Turns (az, el) by the lateral angle w along the great circle through it that is
// perpendicular to its meridian. At el = 0 this is az + w.
RotatedDirection rotateDirection(float azimuth, float elevation, float w);

// One channel of a stereo source: the direction turned by half the stereo width, to the
// left for channel 0 and to the right otherwise; everything else forwards.
class StereoSpatialParameterSetView : public ISpatialParameterSetView {
public:
    StereoSpatialParameterSetView(const ISpatialParameterSetView& inner, int channel) : inner(inner), channel(channel) {}

    float getAzimuth() const override;
    float getElevation() const override;
    float getDirectGain() const override { return inner.getDirectGain(); }
    float getDirectPathOcclusion() const override { return inner.getDirectPathOcclusion(); }
    float getOcclusion() const override { return inner.getOcclusion(); }
    float getReflectionLowPass() const override { return inner.getReflectionLowPass(); }
    float getReflectionHighPass() const override { return inner.getReflectionHighPass(); }
    RotationMatrix getRotationMatrix() const override { return inner.getRotationMatrix(); }
    float getAzimuthScale() const override { return inner.getAzimuthScale(); }
    float getStereoWidth() const override { return inner.getStereoWidth(); }
    float getLfeGain() const override { return inner.getLfeGain(); }
    float getDistance() const override { return inner.getDistance(); }
    float getDistanceScale() const override { return inner.getDistanceScale(); }
    float getReflectionGain() const override { return inner.getReflectionGain(); }
    float getTopWall() const override { return inner.getTopWall(); }
    float getBottomWall() const override { return inner.getBottomWall(); }
    float getLeftWall() const override { return inner.getLeftWall(); }
    float getRightWall() const override { return inner.getRightWall(); }
    float getFrontWall() const override { return inner.getFrontWall(); }
    float getBackWall() const override { return inner.getBackWall(); }

private:
    RotatedDirection turned() const;

    const ISpatialParameterSetView& inner;
    const int channel;
};

} // namespace halvox::velk
