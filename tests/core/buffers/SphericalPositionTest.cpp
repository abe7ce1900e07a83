/*
 * Checks a position that stores its cartesian and polar forms side by side, and that each
 * operation keeps the two in agreement. Azimuth is measured from the front (+z) towards the right
 * (+x) and elevation upwards (+y), both in degrees. Positions are built from either form, then
 * shortened or rotated by a 4 x 4 matrix, and the tests compare the result with known angles.
 * Bitwise comparison is used where an operation must leave the object untouched.
 */
#include "buffers/SphericalPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using halvox::velk::RotationMatrix;
using halvox::velk::SphericalPosition;

namespace {
// Stricter than comparing the floats: 0.0 and -0.0 count as different, so even a harmless-looking
// recomputation is noticed.
bool sameBits(const SphericalPosition& a, const SphericalPosition& b)
{
    return std::memcmp(&a, &b, sizeof(SphericalPosition)) == 0;
}

// Recomputes the cartesian form from the stored angles and compares it with the stored one. Mind
// the argument order: distance, elevation, azimuth here, but elevation, azimuth, distance in
// fromPolar.
void expectConsistent(const SphericalPosition& p)
{
    const auto c = SphericalPosition::polarToCartesian(p.getDistance(), p.getElevation(), p.getAzimuth());
    EXPECT_NEAR(c.x, p.getX(), 1e-5f);
    EXPECT_NEAR(c.y, p.getY(), 1e-5f);
    EXPECT_NEAR(c.z, p.getZ(), 1e-5f);
}
} // namespace

TEST(SphericalPosition, FromCartesianAngles)
{
    struct Case {
        float x, y, z;
        float azimuth, elevation, distance;
    };
    // With z = 0 the azimuth is 90 or -90 by the side of x, and x = 0 counts as right; that is why
    // straight up, straight down and the origin all expect 90. For (3, 0, 4) the distance is 5 and
    // the azimuth is atan(3 / 4), about 36.87.
    const Case cases[] = {
        {0, 0, 0, 90, 90, 0},      // no direction at all
        {1, 0, 0, 90, 0, 1},       // right
        {-1, 0, 0, -90, 0, 1},     // left
        {0, 0, 1, 0, 0, 1},        // front
        {0, 0, -1, 180, 0, 1},     // behind: 180, not -180
        {0, 1, 0, 90, 90, 1},      // straight up
        {0, -2, 0, 90, -90, 2},    // straight down
        {3, 0, 4, 36.869896f, 0, 5},
        {-1, 1, -1, -135, 35.26439f, 1.7320508f},
    };
    for (const auto& c : cases) {
        const auto p = SphericalPosition::fromCartesian(c.x, c.y, c.z);
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        EXPECT_NEAR(p.getAzimuth(), c.azimuth, 1e-4f);
        EXPECT_NEAR(p.getElevation(), c.elevation, 1e-4f);
        EXPECT_NEAR(p.getDistance(), c.distance, 1e-6f);
        // The range is open at -180 and closed at 180, so the direction behind has a single value.
        EXPECT_GT(p.getAzimuth(), -180.0f);
        EXPECT_LE(p.getAzimuth(), 180.0f);
        // The given cartesian values are kept as they are.
        EXPECT_EQ(p.getX(), c.x);
        EXPECT_EQ(p.getY(), c.y);
        EXPECT_EQ(p.getZ(), c.z);
    }
}

TEST(SphericalPosition, ElevationStaysFiniteWhenTheDistanceRoundsBelowTheHeight)
{
    // At this height y * y is subnormal and rounds down, so y / distance exceeds 1.
    for (const float y : {3.74356088e-23f, -3.74356088e-23f}) {
        // The square of this height, about 1.4014e-45, rounds to the smallest subnormal, about
        // 1.4013e-45, and its root is a little less than y. An arcsine of the ratio would be NaN
        // unless it is limited to 1, and the sign of y must survive that limit.
        const auto p = SphericalPosition::fromCartesian(0.0f, y, 0.0f);
        ASSERT_GT(p.getDistance(), 0.0f);
        ASSERT_FALSE(std::isnan(p.getElevation()));
        EXPECT_EQ(p.getElevation(), y > 0 ? 90.0f : -90.0f);
    }
}

TEST(SphericalPosition, FromPolarFillsBothForms)
{
    const auto p = SphericalPosition::fromPolar(0.0f, 90.0f, 2.0f);
    EXPECT_FLOAT_EQ(p.getX(), 2.0f);
    EXPECT_EQ(p.getY(), 0.0f);
    EXPECT_NEAR(p.getZ(), 0.0f, 1e-6f);
    EXPECT_EQ(p.getElevation(), 0.0f);
    EXPECT_EQ(p.getAzimuth(), 90.0f);
    EXPECT_EQ(p.getDistance(), 2.0f);

    const auto left = SphericalPosition::fromPolar(0.0f, -30.0f, 1.5f);
    EXPECT_LT(left.getX(), 0.0f);
    EXPECT_GT(left.getZ(), 0.0f);
    // Elevation 45 at azimuth 180 splits a unit distance evenly between up and behind, so y is
    // sqrt(0.5) and z its negative.
    const auto up = SphericalPosition::fromPolar(45.0f, 180.0f, 1.0f);
    EXPECT_NEAR(up.getY(), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(up.getZ(), -std::sqrt(0.5f), 1e-6f);

    // Round trip through the cartesian form.
    for (const float az : {-179.0f, -90.0f, -30.0f, 0.0f, 45.0f, 135.0f, 180.0f})
        for (const float el : {-60.0f, 0.0f, 30.0f, 89.0f}) {
            const auto a = SphericalPosition::fromPolar(el, az, 3.0f);
            const auto b = SphericalPosition::fromCartesian(a.getX(), a.getY(), a.getZ());
            // A plain difference could be near 360 for two equal directions, for example 180
            // against -180; the remainder brings it back to 0.
            const float turn = std::remainder(b.getAzimuth() - az, 360.0f); // 180 and -180 are one direction
            EXPECT_NEAR(turn, 0.0f, 1e-3f) << az << "/" << el;
            EXPECT_NEAR(b.getElevation(), el, 1e-3f) << az << "/" << el;
            EXPECT_NEAR(b.getDistance(), 3.0f, 1e-5f);
        }
}

// Exact comparison on purpose: this constant is one float step below the float nearest to 180 /
// pi, so computing it another way can fail here.
TEST(SphericalPosition, RadiansToDegrees) { EXPECT_EQ(SphericalPosition::radiansToDegrees(), 57.295776f); }

TEST(SphericalPosition, LimitDistanceOnlyShortens)
{
    auto at30 = SphericalPosition::fromPolar(10.0f, -40.0f, 30.0f);
    const auto before = at30;
    // A distance equal to the limit is not over it, so nothing may be recomputed.
    at30.limitDistance(30.0f);
    EXPECT_TRUE(sameBits(at30, before));

    auto at31 = SphericalPosition::fromPolar(10.0f, -40.0f, 31.0f);
    at31.limitDistance(30.0f);
    EXPECT_EQ(at31.getDistance(), 30.0f);
    EXPECT_EQ(at31.getAzimuth(), -40.0f);
    EXPECT_EQ(at31.getElevation(), 10.0f);
    const auto expected = SphericalPosition::fromPolar(10.0f, -40.0f, 30.0f);
    // The angles are kept and the cartesian form is rebuilt from them, giving the same bits as a
    // position created at 30. Scaling x, y and z instead could differ in the last bits.
    EXPECT_TRUE(sameBits(at31, expected));

    auto near = SphericalPosition::fromPolar(0.0f, 0.0f, 1.0f);
    near.limitDistance(30.0f);
    EXPECT_EQ(near.getDistance(), 1.0f);
}

TEST(SphericalPosition, RotateByTheIdentityChangesNoBit)
{
    auto p = SphericalPosition::fromCartesian(0.3f, -0.2f, 0.0f); // z = 0 would snap under any other matrix
    const auto before = p;
    p.rotate(RotationMatrix::identity());
    EXPECT_TRUE(sameBits(p, before));
}

TEST(SphericalPosition, RotateIntoThePlaneZZeroSnapsToTheSide)
{
    // Row vector (x, y, z, 1) times m: X' = z, Z' = -x, a quarter turn about the vertical.
    RotationMatrix quarter;
    quarter.m = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    auto front = SphericalPosition::fromPolar(0.0f, 0.0f, 2.0f);
    // (0, 0, 2) becomes (2, 0, 0). With z at zero the side comes from the sign of x, here 90, and
    // the position from behind gives -90 below.
    front.rotate(quarter);
    EXPECT_FLOAT_EQ(front.getAzimuth(), 90.0f);
    EXPECT_NEAR(front.getDistance(), 2.0f, 1e-6f);
    EXPECT_NEAR(front.getElevation(), 0.0f, 1e-6f);
    expectConsistent(front);

    auto back = SphericalPosition::fromPolar(0.0f, 180.0f, 2.0f);
    back.rotate(quarter);
    EXPECT_FLOAT_EQ(back.getAzimuth(), -90.0f);
    expectConsistent(back);

    // A right-hand source turns to the back.
    auto right = SphericalPosition::fromPolar(0.0f, 90.0f, 1.0f);
    right.rotate(quarter);
    // Directly behind, a tiny x left by rounding decides between 180 and nearly -180, so the sign
    // is ignored.
    EXPECT_NEAR(std::fabs(right.getAzimuth()), 180.0f, 1e-3f);
    expectConsistent(right);
}

TEST(SphericalPosition, RotateAppliesTheTranslationRowAndKeepsBothForms)
{
    RotationMatrix shift;
    // Row 3 holds the translation because positions are row vectors. Only this entry is set, so
    // the test relies on a default matrix being the identity.
    shift.m[3][0] = 1.0f; // one metre to the right
    auto p = SphericalPosition::fromCartesian(0.0f, 0.0f, 1.0f);
    p.rotate(shift);
    EXPECT_NEAR(p.getAzimuth(), 45.0f, 1e-4f);
    EXPECT_NEAR(p.getDistance(), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(p.getX(), 1.0f, 1e-6f);
    EXPECT_NEAR(p.getZ(), 1.0f, 1e-6f);
    expectConsistent(p);

    // Pitch up by 30 degrees: elevation follows, slightly below because of the guard term.
    const float c = std::cos(30.0f * 3.1415927f / 180.0f), s = std::sin(30.0f * 3.1415927f / 180.0f);
    RotationMatrix pitch;
    // The front vector (0, 0, 1) picks up row 2 and becomes (0, s, c), which is an elevation of 30
    // degrees.
    pitch.m = {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}}};
    auto ahead = SphericalPosition::fromPolar(0.0f, 0.0f, 1.0f);
    ahead.rotate(pitch);
    EXPECT_NEAR(ahead.getElevation(), 30.0f, 0.05f);
    EXPECT_LT(ahead.getElevation(), 30.0f);
    EXPECT_NEAR(ahead.getAzimuth(), 0.0f, 1e-4f);
    expectConsistent(ahead);
}
