/*
 * Supplies the listener and room values the reflection tests feed in, without a real parameter set
 * behind them. The getters return the plain fields at the time of the call, so a test can change a
 * field between two process calls and the next one sees it. A separate helper builds head
 * rotations for the rotation field.
 */
#pragma once

#include "parameters/IParameterSet.h"

#include <cmath>

namespace halvox::velk::stub {

// A spatial view with plain fields, defaults as the parameter set has them.
struct SpatialViewStub : ISpatialParameterSetView {
    float azimuth = 0.0f, elevation = 0.0f, distance = 3.0f, distanceScale = 1.0f, azimuthScale = 1.0f;
    float directGain = 0.0f, directPathOcclusion = 0.0f, occlusion = 0.0f;
    float reflectionGain = 0.0f, reflectionLowPass = 20000.0f, reflectionHighPass = 20.0f;
    // The default of -96 dB is the level that ReflectionsTest expects to become a gain of exactly
    // 0.
    float stereoWidth = 60.0f, lfeGain = -96.0f;
    float topWall = 5.5f, bottomWall = 1.8f, leftWall = 11.0f, rightWall = 10.5f, frontWall = 8.5f, backWall = 8.0f;
    RotationMatrix rotation;

    float getAzimuth() const override { return azimuth; }
    float getElevation() const override { return elevation; }
    float getDirectGain() const override { return directGain; }
    float getDirectPathOcclusion() const override { return directPathOcclusion; }
    float getOcclusion() const override { return occlusion; }
    float getReflectionLowPass() const override { return reflectionLowPass; }
    float getReflectionHighPass() const override { return reflectionHighPass; }
    RotationMatrix getRotationMatrix() const override { return rotation; }
    float getAzimuthScale() const override { return azimuthScale; }
    float getStereoWidth() const override { return stereoWidth; }
    float getLfeGain() const override { return lfeGain; }
    float getDistance() const override { return distance; }
    float getDistanceScale() const override { return distanceScale; }
    float getReflectionGain() const override { return reflectionGain; }
    float getTopWall() const override { return topWall; }
    float getBottomWall() const override { return bottomWall; }
    float getLeftWall() const override { return leftWall; }
    float getRightWall() const override { return rightWall; }
    float getFrontWall() const override { return frontWall; }
    float getBackWall() const override { return backWall; }

    // The argument order differs from the field order above: front and back come before left and
    // right here. All six are floats, so a swap compiles unnoticed.
    void setWalls(float top, float bottom, float front, float back, float left, float right)
    {
        topWall = top;
        bottomWall = bottom;
        frontWall = front;
        backWall = back;
        leftWall = left;
        rightWall = right;
    }
};

// Turns the listener's head by `degrees` about the vertical axis.
inline RotationMatrix yaw(float degrees)
{
    const float a = degrees * 3.1415927f / 180.0f;
    RotationMatrix m;
    // Writes only the four entries of the horizontal plane; the rest keep the values
    // RotationMatrix starts with, which must be those of the identity for this to be a rotation.
    // yaw(90) turns (0, 0, 1) into (-1, 0, 0), up to rounding.
    m.m[0][0] = std::cos(a);
    m.m[0][2] = -std::sin(a);
    m.m[2][0] = std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

} // namespace halvox::velk::stub
