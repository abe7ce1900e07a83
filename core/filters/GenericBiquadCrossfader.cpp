/*
 * Runs a filter on one channel and blends its output with a copy of the input, the filter's weight
 * moving one step per frame towards the side the switch selects. process cuts the view into chunks
 * that fit the scratch buffer, and processChunk fades each of them. The fade position is kept
 * between calls, so a fade can span blocks and turn round midway without a jump.
 */
#include "filters/GenericBiquadCrossfader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace halvox::velk {

namespace {
// The per-frame step of a linear fade: 1000 / (ms × rate), or a jump when that is 0.
float fadeStep(std::uint64_t lengthMs, double sampleRate)
{
    // 10 ms at 48000 Hz give 480000, hence a step of 1/480 and a fade of 480 frames.
    const std::uint64_t product = lengthMs * static_cast<std::uint64_t>(sampleRate);
    return product == 0 ? 1.0f : 1000.0f / static_cast<float>(product);
}
} // namespace

// The scratch buffer is asked for at least one frame because process advances by its capacity and
// would never finish with 0.
GenericBiquadCrossfader::GenericBiquadCrossfader(std::unique_ptr<IChannelProcessor> f, std::uint64_t blockSize,
                                                 const bool* on, std::uint64_t fadeLengthMs, double sampleRate)
    : filter(std::move(f)), scratch(1, std::max<std::uint64_t>(blockSize, 1)), dry(scratch.getChannel(0)),
      step(fadeStep(fadeLengthMs, sampleRate)), switchOn(on)
{
    if (!filter || !switchOn)
        throw std::invalid_argument("cross-fader needs a filter and a switch");
}

void GenericBiquadCrossfader::process(ChannelView channel)
{
    if (channel.empty())
        return;
    // Views longer than the scratch buffer are taken in pieces rather than overrunning it.
    const std::uint64_t capacity = scratch.getNumFrames();
    for (std::uint64_t offset = 0; offset < channel.frames; offset += capacity)
        processChunk({channel.data + offset, std::min(capacity, channel.frames - offset)});
}

void GenericBiquadCrossfader::processChunk(ChannelView chunk)
{
    const bool on = *switchOn;
    // Less than one step from fully dry counts as off.
    if (!on && position - step < 0.0f)
        return;
    // The filter works in place, so the input has to be saved before it runs.
    std::memcpy(dry, chunk.data, chunk.frames * sizeof(float));
    filter->process(chunk);
    // Less than one step from fully wet counts as on, and the filter's output stands as it is.
    if (on && position + step > 1.0f)
        return;
    float* wet = chunk.data;
    const float delta = on ? step : -step;
    for (std::uint64_t i = 0; i < chunk.frames; ++i) {
        position = std::clamp(position + delta, 0.0f, 1.0f);
        wet[i] = position * wet[i] + (1.0f - position) * dry[i];
    }
}

void GenericBiquadCrossfaderFactory::create(std::unique_ptr<IChannelProcessor>& out,
                                            std::unique_ptr<IGenericBiquadFilter> filter, std::uint64_t blockSize,
                                            const bool* switchOn, const std::uint64_t* fadeLengthMs,
                                            double sampleRate) const
{
    // The fade length is read once, here, and null means a jump; the switch pointer is kept and
    // must outlive the cross-fader.
    out = std::make_unique<GenericBiquadCrossfader>(std::move(filter), blockSize, switchOn,
                                                    fadeLengthMs ? *fadeLengthMs : 0, sampleRate);
}

} // namespace halvox::velk
