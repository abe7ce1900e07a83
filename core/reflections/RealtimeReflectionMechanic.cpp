/*
 * Derives six wall reflections from the wall distances and the source position at each update. The
 * constructor builds the preset entries, getReflections copies up to six of them into a caller's
 * list, and update rewrites that list by index, so its order must stay that of the entries.
 * Directions and gains of active walls are refreshed each time, while delays are rewritten only
 * when a wall distance differs from the previous update.
 */
#include "reflections/RealtimeReflectionMechanic.h"

#include "parameters/IParameterSet.h"
#include "reflections/ReflectionMath.h"
#include "templates/Angles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace halvox::velk {

namespace {
constexpr float minimumWall = 0.1f;
constexpr float toDegrees = 180.0f / std::numbers::pi_v<float>;

// The value is the loop index in update, so this order must match both the preset entries and the
// `now` array.
enum Wall : std::size_t { Ceiling, Floor, Front, Back, Left, Right };
} // namespace

RealtimeReflectionMechanic::RealtimeReflectionMechanic(const IReflectionPresetFactory& presets, float fs,
                                                       VirtualAcoustics::Type type)
    : sampleRate(fs), samplesPerMetre(fs / speedOfSound), roomType(type)
{
    // NaN equals nothing, so the first update sees changed walls and computes the delays of the
    // active entries.
    walls.fill(std::numeric_limits<float>::quiet_NaN());
    ReflectionPreset preset;
    presets.create(preset, type);
    presetGain = preset.gain;
    entries = presetReflections(preset, fs, false);
}

void RealtimeReflectionMechanic::getReflections(ReflectionList& out) const
{
    const std::size_t n = std::min(entries.size(), imageSources);
    out.reset(n);
    for (std::size_t i = 0; i < n; ++i)
        out.append(entries[i]);
}

std::uint64_t RealtimeReflectionMechanic::getMaxDelay() const { return scaledWindow(sampleRate, getBufferLength()); }

void RealtimeReflectionMechanic::update(ReflectionList& list, const ISpatialParameterSetView& view,
                                        std::int32_t delayLimit)
{
    const ReflectionSource source = reflectionSource(view);
    const float A = source.azimuth, E = source.elevation, r = source.distance;
    const float a = tamb::radians(A), e = tamb::radians(E);
    // Splits the source's offset from the listener by axis, so that each wall is compared with one
    // signed coordinate.
    const float F = std::cos(a) * r * std::cos(e); // toward the front
    const float S = std::sin(a) * r * std::cos(e); // toward the left
    const float H = std::sin(e) * r;               // up

    const std::array<float, imageSources> now{view.getTopWall(),  view.getBottomWall(), view.getFrontWall(),
                                              view.getBackWall(), view.getLeftWall(),   view.getRightWall()};
    bool geometryChanged = false;
    for (std::size_t i = 0; i < imageSources; ++i)
        if (!(now[i] == walls[i]))
            geometryChanged = true;
    if (geometryChanged)
        walls = now;

    const float sinA = std::sin(a), cosA = std::cos(a);
    const float sin2 = sinA * sinA, cos2 = cosA * cosA;
    const float absSin = std::fabs(sinA);
    std::array<float, imageSources> pathForGain{};

    const std::size_t n = std::min({list.size(), entries.size(), imageSources});
    for (std::size_t i = 0; i < n; ++i) {
        Reflection& out = list[i];
        const Reflection& base = entries[i];
        const float W = now[i];
        const auto wall = static_cast<Wall>(i);
        bool facing = false;
        // A wall counts only when it lies beyond the source on its own axis: with F at 3, a front
        // wall at 2 is off.
        switch (wall) {
        case Ceiling: facing = W > H; break;
        case Floor: facing = W > -H; break;
        case Front: facing = W > F; break;
        case Back: facing = W > -F; break;
        case Left: facing = W > S; break;
        case Right: facing = W > -S; break;
        }
        out.active = facing && W >= minimumWall;
        if (!out.active)
            continue; // keeps its previous direction and delay

        float X = 0.0f; // path difference that sets the delay
        float D = 0.0f; // distance that sets the gain
        std::int32_t azimuth = 0;
        switch (wall) {
        case Ceiling:
        case Floor: {
            // Mirror path with source and listener both W from the wall and r apart: r = 3 and W =
            // 2 give P = 5, so X = 2.
            const float P = 2.0f * std::sqrt((r / 2.0f) * (r / 2.0f) + W * W);
            X = P - r;
            D = P;
            azimuth = wrapAzimuth(static_cast<float>(base.azimuth) + A);
            break;
        }
        case Front: {
            // W - F from source to wall, plus W back to the listener.
            X = 2.0f * W - F;
            D = std::fabs(X);
            const float Q = 2.0f * std::sqrt((S / 2.0f) * (S / 2.0f) + W * W);
            // Ninety minus the arc cosine is the arc sine, so the sign of S picks the side: S = 3
            // and W = 2 give Q = 5 and 36 degrees.
            azimuth = wrapAzimuth(90.0f - std::acos(S / Q) * toDegrees);
            break;
        }
        case Back: {
            X = 2.0f * W + F;
            D = std::fabs(X) + r;
            const float Q = 2.0f * std::sqrt((S / 2.0f) * (S / 2.0f) + W * W);
            const auto u = static_cast<std::int32_t>(90.0f - std::acos(S / Q) * toDegrees);
            // Mirrors the angle to the rear: 36 becomes 144, and -36 becomes -144.
            azimuth = wrapAzimuth(static_cast<float>(A > 0.0f ? 180 - u : -180 - u));
            break;
        }
        case Left:
        case Right: {
            const bool left = wall == Left;
            const float P = 2.0f * std::sqrt((r / 2.0f) * (r / 2.0f) + W * W);
            // The lateral leg is shorter when the source stands on this wall's side.
            const bool nearSide = left ? A > 0.0f : A < 0.0f;
            // The weights sum to 1 and blend the path difference of a source ahead, P - r, into
            // that of one at the side: 2(W - r) near, 2W far.
            X = cos2 * (P - r) + 2.0f * sin2 * (nearSide ? W - r : W);
            D = std::fabs(X) + r;
            const float phi = std::acos(r / P) * toDegrees;
            // Slides from phi for a source ahead to 90 for one at the side; r = 3 and P = 5 give
            // 53 when ahead.
            const float lateral = phi * (1.0f - absSin) + 90.0f * absSin;
            auto u = static_cast<std::int32_t>(left ? lateral : -lateral);
            if (std::fabs(A) > 90.0f)
                u = left ? 180 - u : -180 - u;
            azimuth = wrapAzimuth(static_cast<float>(u));
            break;
        }
        }
        pathForGain[i] = D;
        out.azimuth = azimuth;
        out.elevation = clampElevation(static_cast<float>(base.elevation) + E);
        if (geometryChanged)
            out.delay = static_cast<std::int32_t>(std::fabs(X) * samplesPerMetre);
    }

    applyDelayLimit(list, delayLimit);

    const float level = reflectionLevel(view, presetGain);
    for (std::size_t i = 0; i < n; ++i) {
        Reflection& out = list[i];
        if (!out.active) {
            out.gain = 0.0f; // no renderer reads it
            continue;
        }
        // pathForGain is filled for active entries only, and inactive ones have left the loop by
        // here, so its initial zeros are not divided by. A path of 5 gives 0.2.
        if (roomType > VirtualAcoustics::ReflectionsOnly)
            out.gain = std::min(1.0f / pathForGain[i], 1.0f) * entries[i].gain * level;
        else
            out.gain = entries[i].gain * level;
    }
}

} // namespace halvox::velk
