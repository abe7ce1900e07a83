/*
 * Checks a view that wraps a ParameterSet together with a channel index and answers with that
 * channel's direction. The tests set azimuth, elevation and stereo width on the inner set and read
 * the result through views built beforehand, so the view has to look at the set anew on each call.
 * Channel 0 turns left by half the width and the other channels tried, 1 and 5, turn right. The
 * remaining getters must hand the inner values through unchanged.
 */
#include "parameters/ParameterSet.h"
#include "parameters/StereoSpatialParameterSetView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvox::velk;

namespace {
// Turns both directions into unit vectors (x to the side, y up, z ahead) and takes the arc cosine
// of their dot product, in degrees. The clamp matters for nearly equal directions: rounding can
// push the product just above 1, where acos returns NaN.
double angleBetween(float az1, float el1, float az2, float el2)
{
    const double d = M_PI / 180.0;
    const double x1 = std::cos(el1 * d) * std::sin(az1 * d), y1 = std::sin(el1 * d), z1 = std::cos(el1 * d) * std::cos(az1 * d);
    const double x2 = std::cos(el2 * d) * std::sin(az2 * d), y2 = std::sin(el2 * d), z2 = std::cos(el2 * d) * std::cos(az2 * d);
    return std::acos(std::clamp(x1 * x2 + y1 * y2 + z1 * z2, -1.0, 1.0)) / d;
}

// Maps a difference of angles into -180 to 180, so that two spellings of one direction compare as
// equal. For azimuth -180 the left channel is expected at -210; if the view answers 150, the
// difference of 360 becomes 0.
float wrapped(float degrees) { return std::remainder(degrees, 360.0f); }

// A spatial view with a turned head, as the edition with head rotation answers.
class RotatedSet : public ParameterSet {
public:
    // Marks a single element with 2.5, which the forwarding test looks for to prove that the
    // matrix came from this override.
    RotationMatrix getRotationMatrix() const override
    {
        RotationMatrix m;
        m.m[3][0] = 2.5f;
        return m;
    }
};
} // namespace

TEST(StereoSpatialParameterSetView, ChannelsSitHalfTheWidthLeftAndRight)
{
    ParameterSet p;
    const StereoSpatialParameterSetView left(p, 0), right(p, 1), other(p, 5);
    for (const float az : {0.0f, 45.0f, -100.0f, 170.0f, -180.0f}) {
        p.setAzimuth(az, false);
        SCOPED_TRACE(az);
        // Default width 60.
        EXPECT_NEAR(wrapped(left.getAzimuth() - (az - 30.0f)), 0.0f, 1e-3f);
        EXPECT_NEAR(wrapped(right.getAzimuth() - (az + 30.0f)), 0.0f, 1e-3f);
        EXPECT_NEAR(wrapped(other.getAzimuth() - (az + 30.0f)), 0.0f, 1e-3f);
        EXPECT_NEAR(left.getElevation(), 0.0f, 1e-4f);
        // The result must also be a wrapped angle: 170 + 30 has to come back as -160, not as 200.
        EXPECT_GT(right.getAzimuth(), -180.0f - 1e-3f);
        EXPECT_LE(right.getAzimuth(), 180.0f + 1e-3f);
    }

    // The views exist already, so they must pick up the new width: 10 - 50 = -40 and 10 + 50 = 60.
    p.setStereoWidth(100.0f, false);
    p.setAzimuth(10.0f, false);
    EXPECT_NEAR(left.getAzimuth(), -40.0f, 1e-3f);
    EXPECT_NEAR(right.getAzimuth(), 60.0f, 1e-3f);
}

TEST(StereoSpatialParameterSetView, WidthZeroKeepsTheSourceDirection)
{
    ParameterSet p;
    p.setStereoWidth(0.0f, false);
    const StereoSpatialParameterSetView left(p, 0), right(p, 1);
    for (const float az : {-150.0f, -30.0f, 0.0f, 75.0f, 179.0f})
        for (const float el : {-89.0f, -45.0f, 0.0f, 30.0f, 89.0f}) {
            // Elevations stop at 89 degrees either way, because straight up or down an azimuth no
            // longer has a meaning to compare.
            p.setAzimuth(az, false);
            p.setElevation(el, false);
            SCOPED_TRACE(testing::Message() << az << "/" << el);
            EXPECT_NEAR(left.getAzimuth(), az, 1e-3f);
            EXPECT_NEAR(right.getAzimuth(), az, 1e-3f);
            EXPECT_NEAR(left.getElevation(), el, 1e-3f);
            EXPECT_NEAR(right.getElevation(), el, 1e-3f);
        }
}

TEST(StereoSpatialParameterSetView, ElevatedSourcesTurnAlongAGreatCircle)
{
    ParameterSet p;
    const StereoSpatialParameterSetView left(p, 0), right(p, 1);
    for (const float width : {20.0f, 60.0f, 120.0f})
        for (const float el : {-60.0f, 30.0f, 70.0f}) {
            p.setStereoWidth(width, false);
            p.setAzimuth(20.0f, false);
            p.setElevation(el, false);
            SCOPED_TRACE(testing::Message() << width << " at " << el);
            // Each channel lies half the width away from the source, and the two mirror each other.
            EXPECT_NEAR(angleBetween(20.0f, el, left.getAzimuth(), left.getElevation()), width / 2, 1e-2);
            EXPECT_NEAR(angleBetween(20.0f, el, right.getAzimuth(), right.getElevation()), width / 2, 1e-2);
            EXPECT_NEAR(left.getElevation(), right.getElevation(), 1e-3f);
            EXPECT_NEAR(wrapped(left.getAzimuth() - 20.0f), -wrapped(right.getAzimuth() - 20.0f), 1e-3f);
            // Turning sideways brings an elevated direction closer to the horizon.
            EXPECT_LT(std::fabs(left.getElevation()), std::fabs(el));
            // Turning by half the width scales the sine of the elevation by the cosine of that
            // angle. For width 60 and elevation 30 this is asin(0.866 x 0.5), about 25.7 degrees.
            const double expectedEl = std::asin(std::cos(width / 2 * M_PI / 180) * std::sin(el * M_PI / 180)) * 180 / M_PI;
            EXPECT_NEAR(left.getElevation(), expectedEl, 1e-3);
        }
}

TEST(StereoSpatialParameterSetView, RotateDirectionKeepsUnitLength)
{
    for (const float az : {-120.0f, 0.0f, 33.0f})
        for (const float el : {-80.0f, 0.0f, 45.0f})
            for (const float w : {-90.0f, -30.0f, 0.0f, 15.0f}) {
                const auto r = rotateDirection(az, el, w);
                EXPECT_NEAR(r.length, 1.0f, 1e-5f);
            }
    // On the horizon the turn is a plain addition of azimuths, 10 + 25 = 35, and the elevation
    // stays at 0.
    EXPECT_NEAR(rotateDirection(10.0f, 0.0f, 25.0f).azimuth, 35.0f, 1e-4f);
    EXPECT_NEAR(rotateDirection(10.0f, 0.0f, 25.0f).elevation, 0.0f, 1e-5f);
}

TEST(StereoSpatialParameterSetView, EverythingElseForwardsToTheInnerView)
{
    RotatedSet p;
    // The values differ, apart from the 3 shared by distance scale and left wall, so a getter
    // wired to another setting fails its check.
    p.setDirectGain(-1.0f, false);
    p.setDirectPathOcclusion(0.2f, false);
    p.setOcclusion(0.3f, false);
    p.setReflectionLowPass(8000.0f, false);
    p.setReflectionHighPass(100.0f, false);
    p.setAzimuthScale(0.5f, false);
    p.setStereoWidth(40.0f, false);
    p.setLfeGain(-10.0f, false);
    p.setDistance(12.0f, false);
    p.setDistanceScale(3.0f, false);
    p.setReflectionGain(-4.0f, false);
    p.setTopWall(1.0f, false);
    p.setBottomWall(2.0f, false);
    p.setLeftWall(3.0f, false);
    p.setRightWall(4.0f, false);
    p.setFrontWall(5.0f, false);
    p.setBackWall(6.0f, false);

    const StereoSpatialParameterSetView v(p, 1);
    // Reading through the interface makes sure that the overrides are what answers.
    const ISpatialParameterSetView& view = v;
    EXPECT_EQ(view.getDirectGain(), -1.0f);
    EXPECT_EQ(view.getDirectPathOcclusion(), 0.2f);
    EXPECT_EQ(view.getOcclusion(), 0.3f);
    EXPECT_EQ(view.getReflectionLowPass(), 8000.0f);
    EXPECT_EQ(view.getReflectionHighPass(), 100.0f);
    EXPECT_EQ(view.getAzimuthScale(), 0.5f);
    EXPECT_EQ(view.getStereoWidth(), 40.0f);
    EXPECT_EQ(view.getLfeGain(), -10.0f);
    EXPECT_EQ(view.getDistance(), 12.0f);
    EXPECT_EQ(view.getDistanceScale(), 3.0f);
    EXPECT_EQ(view.getReflectionGain(), -4.0f);
    EXPECT_EQ(view.getTopWall(), 1.0f);
    EXPECT_EQ(view.getBottomWall(), 2.0f);
    EXPECT_EQ(view.getLeftWall(), 3.0f);
    EXPECT_EQ(view.getRightWall(), 4.0f);
    EXPECT_EQ(view.getFrontWall(), 5.0f);
    EXPECT_EQ(view.getBackWall(), 6.0f);
    EXPECT_EQ(view.getRotationMatrix().m[3][0], 2.5f);

    // A view reads the inner values live, not a copy taken when it was made.
    p.setAzimuth(-20.0f, false);
    // Channel 1 adds half of the width 40 to the new azimuth: -20 + 20 = 0.
    EXPECT_NEAR(view.getAzimuth(), 0.0f, 1e-3f);
}
