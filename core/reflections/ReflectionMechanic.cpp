/*
 * Turns a room preset into a reflection pattern that follows the source. Construction scales the
 * preset once; update shifts the preset angles by the source direction and recomputes the gains,
 * but leaves the delays as getReflections copied them, apart from the limit.
 */
#include "reflections/ReflectionMechanic.h"

#include "reflections/ReflectionMath.h"

#include <algorithm>

namespace halvox::velk {

ReflectionMechanic::ReflectionMechanic(const IReflectionPresetFactory& presets, float fs, VirtualAcoustics::Type type)
    : sampleRate(fs), samplesPerMetre(fs / speedOfSound), roomType(type)
{
    ReflectionPreset preset;
    presets.create(preset, type);
    bufferLength = preset.length;
    presetGain = preset.gain;
    entries = presetReflections(preset, fs, true);
}

void ReflectionMechanic::getReflections(ReflectionList& out) const
{
    out.reset(entries.size());
    for (const Reflection& r : entries)
        out.append(r);
}

std::uint64_t ReflectionMechanic::getMaxDelay() const { return scaledWindow(sampleRate, bufferLength); }

void ReflectionMechanic::update(ReflectionList& list, const ISpatialParameterSetView& view, std::int32_t delayLimit)
{
    const ReflectionSource source = reflectionSource(view);
    const std::size_t n = std::min(list.size(), entries.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Starts from the entry, not from the list, so the source angles do not add up over
        // successive updates.
        list[i].azimuth = wrapAzimuth(static_cast<float>(entries[i].azimuth) + source.azimuth);
        list[i].elevation = clampElevation(static_cast<float>(entries[i].elevation) + source.elevation);
    }

    // Must run before the gains, which read the limited delay. A delay once pulled down stays so
    // until the list is filled again.
    applyDelayLimit(list, delayLimit);

    const float level = reflectionLevel(view, presetGain);
    for (std::size_t i = 0; i < n; ++i) {
        // At 44.1 kHz a metre is about 128 samples, so a delay of 1284 gives about 0.1; a zero
        // delay divides to infinity and is capped at 1.
        if (roomType > VirtualAcoustics::ReflectionsOnly) {
            // Later reflections travel further: 1/distance, capped at unity.
            const float spreading = std::min(samplesPerMetre / static_cast<float>(list[i].delay), 1.0f);
            list[i].gain = spreading * 0.5f * entries[i].gain * level;
        } else {
            list[i].gain = entries[i].gain * level;
        }
    }
}

} // namespace halvox::velk
