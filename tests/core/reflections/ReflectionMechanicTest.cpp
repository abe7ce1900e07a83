/*
 * Checks how lists of reflections are computed, both from fixed patterns and from image sources
 * mirrored at the walls. A test creates a mechanic through the factory, lets getReflections fill a
 * list with the starting entries, then calls update with a view and a delay limit and compares
 * directions, delays and gains. The image-source mechanic remembers state between updates, so
 * several tests keep one mechanic and one list and change the view step by step. Reflection
 * azimuths grow to the left, while the azimuth of the view grows to the right.
 */
#include "reflections/RealtimeReflectionMechanic.h"
#include "reflections/ReflectionMath.h"
#include "reflections/ReflectionMechanic.h"
#include "reflections/ReflectionMechanicFactory.h"

#include "reflections/SpatialViewStub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace halvox::velk;
using halvox::velk::stub::SpatialViewStub;

namespace {
// The largest 32-bit value, so no delay in these tests reaches the limit.
constexpr std::int32_t noLimit = std::numeric_limits<std::int32_t>::max();

// Takes a plain number so that loops and lists of types can be used, including 0, which has no
// pattern.
std::unique_ptr<IReflectionMechanic> presetMechanic(float fs, int type)
{
    std::unique_ptr<IReflectionMechanic> m;
    ReflectionMechanicFactory().createReflectionMechanic(m, fs, static_cast<VirtualAcoustics::Type>(type));
    return m;
}

std::unique_ptr<IReflectionMechanic> realtimeMechanic(float fs, int type)
{
    std::unique_ptr<IReflectionMechanic> m;
    ReflectionMechanicFactory().createRealtimeReflectionMechanic(m, fs, static_cast<VirtualAcoustics::Type>(type));
    return m;
}

// Starts from a newly filled list each time, but the mechanic belongs to the caller and may carry
// state from earlier calls. Tests that need the delays of the previous update keep their own list
// instead.
ReflectionList update(IReflectionMechanic& m, const SpatialViewStub& view, std::int32_t limit = noLimit)
{
    ReflectionList list;
    m.getReflections(list);
    m.update(list, view, limit);
    return list;
}
} // namespace

TEST(ReflectionList, RefusesEntriesBeyondItsCapacity)
{
    ReflectionList list(2);
    list.append({});
    list.append({});
    try {
        // The refusal has to come before anything is stored, which the size check after the catch
        // confirms.
        list.append({});
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "capacity overflow");
    }
    EXPECT_EQ(list.size(), 2u);
}

TEST(ReflectionMath, AnglesWrapAndClamp)
{
    // Expected results lie above -180 and up to 180, with both ends of the circle mapped to 180.
    // Fractions are cut toward zero: -179.9 gives -179 and -12.5 gives -12. Whole turns are
    // removed, so 540 - 360 = 180.
    struct Case {
        float in;
        std::int32_t wrapped;
    };
    for (const Case& c : {Case{-185.0f, 175}, Case{195.0f, -165}, Case{180.0f, 180}, Case{-180.0f, 180},
                          Case{-179.9f, -179}, Case{540.0f, 180}, Case{-12.5f, -12}, Case{359.0f, -1}})
        EXPECT_EQ(wrapAzimuth(c.in), c.wrapped) << c.in;
    EXPECT_EQ(clampElevation(90.0f), 75);
    EXPECT_EQ(clampElevation(-90.0f), -75);
    // Within the range of 75 degrees either way the value is only cut toward zero.
    EXPECT_EQ(clampElevation(-74.9f), -74);
}

TEST(ReflectionMath, DelaysAboveTheLimitArePulledBelowIt)
{
    ReflectionList list(3);
    list.append({0, 0, 8723, 0, 1.0f, true});
    list.append({0, 0, 8661, 0, 1.0f, true});
    list.append({0, 0, 9000, 0, 1.0f, true});
    applyDelayLimit(list, 8661);
    // A delay above the limit becomes the limit minus its own remainder by 100: 8723 leaves 23, so
    // 8661 - 23 = 8638. 9000 leaves 0 and lands on the limit itself, while a delay equal to the
    // limit is not touched.
    EXPECT_EQ(list[0].delay, 8638);
    EXPECT_EQ(list[1].delay, 8661);
    EXPECT_EQ(list[2].delay, 8661);
    applyDelayLimit(list, 8661); // stable on the next block
    EXPECT_EQ(list[0].delay, 8638);
}

TEST(ReflectionMechanic, WindowAndDelaysScaleWithTheRate)
{
    // The maximum delay follows the sample rate and the buffer length does not. 8192 x 48000 /
    // 44100 = 8916.46 is expected as 8917, but the buffer length stays at 8192. At 44100 the 1024
    // of type 24 remains 1024.
    EXPECT_EQ(presetMechanic(48000.0f, 2)->getMaxDelay(), 8917u);
    EXPECT_EQ(presetMechanic(48000.0f, 2)->getBufferLength(), 8192u);
    EXPECT_EQ(presetMechanic(44100.0f, 24)->getMaxDelay(), 1024u);
    EXPECT_EQ(presetMechanic(48000.0f, 12)->getBufferLength(), 2048u);
    // The image-source mechanic reports the longest window for each of the 47 types, unlike the
    // patterns, whose windows depend on the type.
    for (int t = 1; t <= 47; ++t) {
        EXPECT_EQ(realtimeMechanic(48000.0f, t)->getMaxDelay(), 8917u);
        EXPECT_EQ(realtimeMechanic(48000.0f, t)->getBufferLength(), 8192u);
    }

    ReflectionList list;
    presetMechanic(48000.0f, 1)->getReflections(list);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.capacity(), 10u);
    // The pattern delay 120 is stored for 44100 Hz: 120 x 48000 / 44100 = 130.6, cut to 130.
    EXPECT_EQ(list[0].delay, 130);
    for (const Reflection& r : list)
        EXPECT_TRUE(r.active);

    // The list still holds ten entries here, so getReflections has to empty it rather than append
    // to it.
    presetMechanic(48000.0f, 0)->getReflections(list);
    EXPECT_TRUE(list.empty());
}

TEST(ReflectionMechanic, PatternTurnsWithTheSource)
{
    auto m = presetMechanic(48000.0f, 2);
    SpatialViewStub view;
    view.azimuth = 10.0f; // to the right: A = -10
    ReflectionList list = update(*m, view);
    EXPECT_EQ(list[3].azimuth, 175); // -175 - 10 wraps
    // The third pattern entry sits at 10, and 10 - 10 = 0.
    EXPECT_EQ(list[2].azimuth, 0);

    view.azimuth = -120.0f; // A = 120
    list = update(*m, view);
    EXPECT_EQ(list[5].azimuth, -165); // 75 + 120 wraps

    view.azimuth = 0.0f;
    view.elevation = 30.0f;
    list = update(*m, view);
    EXPECT_EQ(list[0].elevation, 75); // 60 + 30 clamped
    view.elevation = -60.0f;
    list = update(*m, view);
    // The second pattern entry is at -30, and -30 - 60 = -90 is clamped to -75.
    EXPECT_EQ(list[1].elevation, -75);

    // Frontal warp: scale 2 moves 45 degrees to 22.5 degrees.
    view.elevation = 0.0f;
    view.azimuth = 45.0f;
    view.azimuthScale = 2.0f;
    list = update(*m, view);
    EXPECT_EQ(list[2].azimuth, -12); // 10 - 22.5
}

TEST(ReflectionMechanic, HeadRotationTurnsThePattern)
{
    auto m = presetMechanic(48000.0f, 2);
    SpatialViewStub view;
    view.rotation = stub::yaw(30.0f);
    const ReflectionList list = update(*m, view);
    // Directions are whole degrees, so a tolerance of 1 covers the cut after the rotation.
    EXPECT_NEAR(list[2].azimuth, 10 - 30, 1);
    EXPECT_NEAR(list[4].azimuth, -70 - 30, 1);
}

TEST(ReflectionMechanic, ReflectionsFadeBetweenSevenAndThirtyThreeMetres)
{
    for (int type : {1, 12, 27}) {
        SCOPED_TRACE(type);
        auto m = presetMechanic(48000.0f, type);
        SpatialViewStub view;
        view.distance = 7.0f;
        const ReflectionList near = update(*m, view);
        // The fade is linear between the two distances: at 20 m it is (33 - 20) / (33 - 7) = 0.5.
        view.distance = 20.0f;
        const ReflectionList half = update(*m, view);
        view.distance = 10.0f;
        view.distanceScale = 2.0f; // 20 m as well
        const ReflectionList scaled = update(*m, view);
        view.distanceScale = 1.0f;
        view.distance = 33.0f;
        const ReflectionList silent = update(*m, view);
        view.distance = 2.0f;
        const ReflectionList close = update(*m, view);
        for (std::size_t i = 0; i < near.size(); ++i) {
            EXPECT_FLOAT_EQ(half[i].gain, 0.5f * near[i].gain);
            EXPECT_FLOAT_EQ(scaled[i].gain, half[i].gain);
            EXPECT_EQ(silent[i].gain, 0.0f);
            EXPECT_FLOAT_EQ(close[i].gain, near[i].gain); // no law of their own below 7 m
        }
    }
}

TEST(ReflectionMechanic, GainsFollowTheDelayExceptForReflectionsOnly)
{
    const float fs = 48000.0f;
    SpatialViewStub view;
    view.reflectionGain = -6.0f;

    // Small Room, first entry: base 0.05 x 0.55, preset gain 4.19, delay trunc(168 x fs/44100) = 182.
    auto room = presetMechanic(fs, 12);
    const ReflectionList list = update(*room, view);
    ASSERT_EQ(list[0].delay, 182);
    // The reflection gain is in decibels: -6 dB is a factor of 0.501, and with the preset gain
    // 4.19 the product is about 2.1.
    const float g = std::pow(10.0f, -6.0f / 20.0f) * 4.19f;
    // fs / 343.42 is the number of samples per metre, 139.8 at this rate. Divided by the delay of
    // 182 it gives 0.768, the inverse of a path of 1.3 m, so the gain falls as the delay grows.
    EXPECT_NEAR(list[0].gain, (fs / 343.42f) / 182.0f * 0.5f * 0.05f * 0.55f * g, 1e-7);

    // A limited delay is nearer, so louder, in proportion.
    const ReflectionList limited = update(*room, view, 500);
    ASSERT_EQ(list[3].delay, 1035);
    // 1035 is above 500 and leaves 35, so the limited delay is 500 - 35 = 465.
    ASSERT_EQ(limited[3].delay, 465);
    EXPECT_NEAR(limited[3].gain / list[3].gain, 1035.0f / 465.0f, 1e-4);

    auto only = presetMechanic(fs, 1);
    const ReflectionList plain = update(*only, view);
    // The limit of 300 moves several delays, the third among them (440 x 48000 / 44100 = 478), yet
    // the gains have to stay as they were.
    const ReflectionList limitedOnly = update(*only, view, 300);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(plain[i].gain, limitedOnly[i].gain);
        EXPECT_TRUE(plain[i].active);
    }
    // The preset gain of this type is 1, so only the base gain, the factor 0.55 and the decibel
    // setting remain.
    EXPECT_FLOAT_EQ(plain[0].gain, 0.052f * 0.55f * std::pow(10.0f, -6.0f / 20.0f));
}

TEST(RealtimeReflectionMechanic, WorkedGeometryStraightAhead)
{
    const float fs = 48000.0f;
    auto m = realtimeMechanic(fs, 12);
    SpatialViewStub view;
    view.distance = 2.0f;
    // The order is ceiling, floor, front, back and then the two side walls, measured in metres
    // from the listener.
    view.setWalls(3.0f, 1.8f, 5.0f, 6.0f, 4.0f, 4.0f);
    const ReflectionList list = update(*m, view);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.capacity(), 6u);
    for (const Reflection& r : list)
        EXPECT_TRUE(r.active);

    const float perMetre = fs / 343.42f;
    // Ceiling: P = 2 sqrt(1 + 9) = 6.3246, path difference 4.3246 m.
    EXPECT_NEAR(list[0].delay, 4.3246f * perMetre, 1.0);
    // The ceiling entry keeps the direction of the pattern, -5 and 60, instead of an angle worked
    // out from the walls.
    EXPECT_EQ(list[0].azimuth, -5);
    EXPECT_EQ(list[0].elevation, 60);
    // Front wall: 2 x 5 - 2 = 8 m, straight ahead.
    EXPECT_NEAR(list[2].delay, 8.0f * perMetre, 1.0);
    EXPECT_EQ(list[2].azimuth, 0);
    // Back wall: behind.
    EXPECT_NEAR(list[3].delay, 14.0f * perMetre, 1.0);
    EXPECT_EQ(list[3].azimuth, 180);
    // Left wall: P = 2 sqrt(1 + 16) = 8.2462; azimuth trunc(acos(2 / 8.2462)) = 75 to the left.
    EXPECT_NEAR(list[4].delay, 6.2462f * perMetre, 1.0);
    EXPECT_EQ(list[4].azimuth, 75);
    EXPECT_EQ(list[5].azimuth, -75);
    // Both side walls are 4 m away and the source is straight ahead, so the two paths are equally
    // long.
    EXPECT_EQ(list[5].delay, list[4].delay);

    // Gains: 1 / distance travelled (ceiling P, front |X|, the others |X| + r).
    ReflectionPreset preset;
    // The base gains and the overall gain are read from the preset, which leaves the division by
    // distance as the part under test.
    ReflectionPresetFactory().create(preset, VirtualAcoustics::SmallRoom);
    const float G = preset.gain;
    EXPECT_NEAR(list[0].gain, preset.gains[0] * 0.55f * G / 6.3246f, 1e-5);
    EXPECT_NEAR(list[2].gain, preset.gains[2] * 0.55f * G / 8.0f, 1e-5);
    EXPECT_NEAR(list[4].gain, preset.gains[4] * 0.55f * G / 8.2462f, 1e-5);
}

TEST(RealtimeReflectionMechanic, WallsSwitchTheirImageSourcesOnAndOff)
{
    auto m = realtimeMechanic(48000.0f, 12);
    SpatialViewStub view;
    view.distance = 2.0f;
    view.setWalls(0.0f, 1.8f, 2.0f, 6.0f, 4.0f, 4.0f); // no ceiling; front wall at the source
    ReflectionList list;
    m->getReflections(list);
    m->update(list, view, noLimit);
    EXPECT_FALSE(list[0].active);
    EXPECT_FALSE(list[2].active);
    EXPECT_TRUE(list[1].active);

    view.topWall = 0.09f;
    // The ceiling counts as present from 0.1 m on; at 0.09 m its image source stays off.
    m->update(list, view, noLimit);
    EXPECT_FALSE(list[0].active);
    view.topWall = 0.1f;
    view.frontWall = 2.01f;
    m->update(list, view, noLimit);
    EXPECT_TRUE(list[0].active);
    // The front wall has to lie beyond the source, which is 2 m ahead: at 2.0 m the entry was off,
    // at 2.01 m it is on.
    EXPECT_TRUE(list[2].active);
}

TEST(RealtimeReflectionMechanic, DelaysFollowTheWallsOnly)
{
    const float fs = 48000.0f;
    const float perMetre = fs / 343.42f;
    auto m = realtimeMechanic(fs, 12);
    SpatialViewStub view;
    view.distance = 2.0f;
    view.setWalls(3.0f, 1.8f, 5.0f, 6.0f, 4.0f, 4.0f);
    ReflectionList list;
    m->getReflections(list);
    m->update(list, view, noLimit);
    const std::int32_t frontDelay = list[2].delay;

    // The source moves: directions follow, delays stay.
    view.distance = 3.0f;
    view.azimuth = -20.0f;
    m->update(list, view, noLimit);
    // No wall changed between the two updates, so the delay of the first one is kept although the
    // source is now elsewhere.
    EXPECT_EQ(list[2].delay, frontDelay);
    EXPECT_NE(list[2].azimuth, 0);

    // A wall moves: delays are computed for the current source.
    view.frontWall = 6.0f;
    m->update(list, view, noLimit);
    // Forward part of the source position, 0.94 x 3 = 2.82 m. With the front wall at 6 m the image
    // lies at 12 - 2.82 = 9.18 m, about 1283 samples.
    const float F = std::cos(20.0f * 3.1415927f / 180.0f) * 3.0f;
    EXPECT_NEAR(list[2].delay, (12.0f - F) * perMetre, 1.0);
}

TEST(RealtimeReflectionMechanic, ReactivatedEntriesKeepTheirEarlierDelays)
{
    const float fs = 48000.0f;
    auto m = realtimeMechanic(fs, 12);
    SpatialViewStub view;
    view.distance = 2.0f;
    view.setWalls(3.0f, 1.8f, 1.0f, 6.0f, 4.0f, 4.0f); // front wall behind the source's plane
    ReflectionList list;
    m->getReflections(list);
    m->update(list, view, noLimit);
    ASSERT_FALSE(list[2].active);
    // Never active since construction: the scaled preset delay (trunc(537 x fs / 44100)).
    EXPECT_EQ(list[2].delay, 584);

    // The source moves behind the front wall's plane: active again, still the old delay.
    view.azimuth = 180.0f;
    // Only the source moved, so becoming active does not trigger a new delay.
    m->update(list, view, noLimit);
    EXPECT_TRUE(list[2].active);
    EXPECT_EQ(list[2].delay, 584);

    // The ceiling was active; it goes off by a move and comes back: its delay stays.
    const std::int32_t ceiling = list[0].delay;
    view.azimuth = 0.0f;
    view.elevation = 90.0f;
    view.distance = 4.0f; // H = 4 above the 3 m ceiling
    m->update(list, view, noLimit);
    EXPECT_FALSE(list[0].active);
    view.elevation = 0.0f;
    // The source is back at ear height and below the ceiling, which turns the entry on without any
    // wall having changed.
    m->update(list, view, noLimit);
    EXPECT_TRUE(list[0].active);
    EXPECT_EQ(list[0].delay, ceiling);
}

TEST(RealtimeReflectionMechanic, LateralWallsSwapBehindTheListener)
{
    auto m = realtimeMechanic(48000.0f, 12);
    SpatialViewStub view;
    view.distance = 2.0f;
    view.setWalls(3.0f, 1.8f, 5.0f, 6.0f, 4.0f, 4.0f);
    view.azimuth = 180.0f; // A = -180: straight behind
    const ReflectionList list = update(*m, view);
    // With the source behind, the 75 degrees are counted from the rear, so the side entries lie at
    // 105 and -105.
    EXPECT_EQ(list[4].azimuth, 180 - 75);
    EXPECT_EQ(list[5].azimuth, -180 + 75);

    view.azimuth = -90.0f; // fully left: the left wall is the near one
    // A new mechanic is needed: the walls are the same as before, so the old one would keep the
    // delays computed for the source behind the listener.
    const ReflectionList left = update(*realtimeMechanic(48000.0f, 12), view);
    EXPECT_EQ(left[4].azimuth, 90);
    EXPECT_EQ(left[5].azimuth, -90);
    // Near leg 2 (4 - 2) = 4 m, far leg 2 x 4 = 8 m.
    EXPECT_NEAR(left[4].delay, 4.0f * 48000.0f / 343.42f, 2.0);
    // The right wall's image lies 2 x 4 + 2 = 10 m away, and less the source distance of 2 m this
    // leaves 8 m.
    EXPECT_NEAR(left[5].delay, 8.0f * 48000.0f / 343.42f, 2.0);
}

TEST(RealtimeReflectionMechanic, FadeAndLimitApplyAsForThePresets)
{
    auto m = realtimeMechanic(48000.0f, 12);
    SpatialViewStub view;
    view.distance = 33.0f;
    view.setWalls(30.0f, 1.8f, 40.0f, 40.0f, 40.0f, 40.0f);
    // At 33 m the fade reaches zero. The front image lies 2 x 40 - 33 = 47 m away, about 6570
    // samples, so the limit of 1000 really takes effect.
    ReflectionList list = update(*m, view, 1000);
    for (const Reflection& r : list) {
        EXPECT_EQ(r.gain, 0.0f);
        EXPECT_LE(r.delay, 1000);
    }
}
