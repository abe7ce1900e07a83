#pragma once

#include "reflections/ReflectionList.h"

#include <cstdint>
#include <vector>

namespace halvox::velk {

class ISpatialParameterSetView;
struct ReflectionPreset;

// Metres per second; sets how many samples one metre of path delays.
constexpr float speedOfSound = 343.42f;

// Source direction as the reflections see it: A is the negated (positive-left) azimuth of the
// warped, distance-limited and head-rotated source, E its elevation, r its distance.
struct ReflectionSource {
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float distance = 0.0f;
};

ReflectionSource reflectionSource(const ISpatialParameterSetView& view);

// fade(7 m .. 33 m) x reflection gain x the room's preset gain.
float reflectionLevel(const ISpatialParameterSetView& view, float presetGain);

// Truncates toward zero and wraps into (-180, 180].
std::int32_t wrapAzimuth(float degrees);
// Truncates toward zero and limits to [-75, 75].
std::int32_t clampElevation(float degrees);

// Pulls every delay above the limit to limit - (delay mod 100).
void applyDelayLimit(ReflectionList& list, std::int32_t limit);

// ceil(fs / 44100 x length), single precision.
std::uint64_t scaledWindow(float sampleRate, std::uint64_t length);
// trunc(delay x fs / 44100), single precision.
std::int32_t scaledDelay(float sampleRate, std::int32_t delay);

// The preset's entries at the running rate: delays scaled, gains x 0.55, each marked `active`.
std::vector<Reflection> presetReflections(const ReflectionPreset& preset, float sampleRate, bool active);

} // namespace halvox::velk
