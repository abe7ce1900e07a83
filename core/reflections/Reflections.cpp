/*
 * Renders early reflections block by block. The mono input is filtered once per branch into a
 * history ring, which is then laid out oldest first, so that each reflection is just a view into
 * it at its own delay. The mechanic refreshes the reflection list every block, and the spatializer
 * with the same index adds each entry into the output. Feeding the paths must come before reading
 * them, since the views point into the freshly ordered history.
 */
#include "reflections/Reflections.h"

#include "filters/GenericBiquadFilterFactory.h"
#include "reflections/ReflectionMechanicFactory.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

namespace {
constexpr float q = 0.707f;
// LFE gains at or below this level count as silence.
constexpr float lfeFloorDb = -96.0f;
} // namespace

ReflectionPath::ReflectionPath(std::uint64_t k, std::uint64_t blockSize, std::uint64_t maxDelay, double sampleRate,
                               const IGenericBiquadFilterFactory& filters)
    : branch(k), work(1, blockSize), ring(maxDelay + blockSize, 0.0f), ordered(1, maxDelay + blockSize)
{
    const double rate = static_cast<float>(sampleRate);
    filters.createSmoothLowpass(lowpass, rate, 20000.0f, q, 0.0f);
    filters.createSmoothHighpass(highpass, rate, 20.0f, q, 0.0f);
}

// Defaulted here because the filter type is only forward-declared in the header, and destroying
// the unique_ptr members needs the complete type.
ReflectionPath::ReflectionPath(ReflectionPath&&) noexcept = default;
ReflectionPath::~ReflectionPath() = default;

// The maximum delay is read from the mechanic member, which works because that member is declared,
// and so initialised, first.
Reflections::Reflections(std::uint64_t b, double sampleRate, const IOutputFormat& format, float level,
                         std::unique_ptr<IReflectionMechanic> m, const ISpatializerFactory& spatializerFactory,
                         const IGenericBiquadFilterFactory& filters, std::uint64_t offset)
    : levelFactor(level), delayOffset(offset), mechanic(std::move(m)), maxDelay(mechanic->getMaxDelay()),
      blockSize(b)
{
    mechanic->getReflections(list);
    // With no reflections there are no paths either, which makes process() return at once.
    if (list.empty())
        return;
    std::uint64_t highest = 0;
    spatializers.reserve(list.size());
    for (const Reflection& r : list) {
        std::unique_ptr<ISpatializer> s;
        spatializerFactory.create(s, blockSize, sampleRate, &format);
        spatializers.push_back(std::move(s));
        highest = std::max(highest, r.accumulator);
    }
    // Branches are indexed directly by accumulator, so one that no reflection uses still gets a
    // path if a higher one is in use.
    paths.reserve(highest + 1);
    for (std::uint64_t k = 0; k <= highest; ++k)
        paths.emplace_back(k, blockSize, maxDelay, sampleRate, filters);
}

Reflections::~Reflections() = default;

void Reflections::feed(ReflectionPath& path, ChannelView input, float lp, float hp)
{
    // Each further branch gets lower cut-offs: with a low-pass of 8000 Hz, branch 0 filters at
    // 8000 and branch 1 at 4000. The high-pass is divided the same way.
    const auto divisor = static_cast<float>(path.branch + 1);
    path.lowpass->setFrequency(lp / divisor);
    path.highpass->setFrequency(hp / divisor);
    ChannelView work = path.work.getChannelView(0);
    // A short or missing input block counts as silence rather than replaying old samples.
    const std::uint64_t n = std::min(input.empty() ? 0 : input.frames, work.frames);
    std::fill(work.begin() + n, work.end(), 0.0f);
    path.lowpass->process(input, work);
    path.highpass->process(work);

    std::vector<float>& ring = path.ring;
    const std::uint64_t length = ring.size();
    // Reached when the maximum delay is zero, as the ring is then no longer than one block.
    if (work.frames >= length) {
        std::copy(work.end() - static_cast<std::ptrdiff_t>(length), work.end(), ring.begin());
        path.writePosition = 0;
    } else {
        // The block may wrap: with a ring of 10, a write position of 8 and a block of 4, two
        // samples go to the end, two to the start, and the position becomes 2.
        const std::uint64_t first = std::min(work.frames, length - path.writePosition);
        std::copy(work.begin(), work.begin() + first, ring.begin() + static_cast<std::ptrdiff_t>(path.writePosition));
        std::copy(work.begin() + first, work.end(), ring.begin());
        path.writePosition = (path.writePosition + work.frames) % length;
    }
    float* out = path.ordered.getChannel(0);
    // After the write, the position marks the oldest sample, so copying from there and then from
    // the start gives the history in time order.
    const auto split = ring.begin() + static_cast<std::ptrdiff_t>(path.writePosition);
    out = std::copy(split, ring.end(), out);
    std::copy(ring.begin(), split, out);
}

ChannelView Reflections::delayed(const ReflectionPath& path, std::int32_t delay) const
{
    // A delay outside the stored history yields an empty view instead of a pointer outside the
    // buffer.
    if (delay < 0 || static_cast<std::uint64_t>(delay) > maxDelay)
        return {};
    const auto d = static_cast<std::uint64_t>(delay);
    // The view starts `d` samples before the current block and runs to its end. With a maximum
    // delay of 100, a block of 64 and a delay of 30, it starts at 70 and holds 94 samples.
    return {path.ordered.getChannel(0) + (maxDelay - d), blockSize + d};
}

void Reflections::process(ChannelView input, MultichannelBuffer& output, const ISpatialParameterSetView& view)
{
    if (paths.empty())
        return;
    const float lp = view.getReflectionLowPass();
    const float hp = view.getReflectionHighPass();
    // Every path is fed in every block, even if its reflections are inactive, so the history has
    // no gaps when one becomes active.
    for (ReflectionPath& path : paths)
        feed(path, input, lp, hp);

    // Both values become signed before the subtraction, so an offset above the maximum delay gives
    // a negative limit rather than a huge one.
    mechanic->update(list, view, static_cast<std::int32_t>(maxDelay) - static_cast<std::int32_t>(delayOffset));

    const float lfeDb = view.getLfeGain();
    const float lfe = lfeDb <= lfeFloorDb ? 0.0f : std::pow(10.0f, lfeDb / 20.0f);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Reflection& r = list[i];
        // An inactive reflection still runs its spatializer, only with zero gain. Entries and
        // spatializers are paired by index, so the list must not outgrow its size at construction.
        const float gain = r.active ? r.gain * levelFactor : 0.0f;
        const SpatializerDirection direction{static_cast<float>(-r.azimuth), static_cast<float>(r.elevation), true};
        spatializers[i]->setPosition(direction, gain, lfe);
        const ReflectionPath& path = paths[std::min<std::uint64_t>(r.accumulator, paths.size() - 1)];
        spatializers[i]->process(delayed(path, r.delay), output);
    }
}

void createReflections(std::unique_ptr<IReflections>& out, std::uint64_t blockSize, double sampleRate,
                       float levelFactor, std::uint64_t delayOffset, const IParameterSet::IReloadParameterSet& snapshot,
                       const ISpatializerFactory& spatializers)
{
    out.reset();
    if (!snapshot.areReflectionsActive() || snapshot.getRoomType() == VirtualAcoustics::DirectSignal)
        return;
    const ReflectionMechanicFactory mechanics;
    std::unique_ptr<IReflectionMechanic> mechanic;
    const auto rate = static_cast<float>(sampleRate);
    if (snapshot.isRealtimeAuralization())
        mechanics.createRealtimeReflectionMechanic(mechanic, rate, snapshot.getRoomType());
    else
        mechanics.createReflectionMechanic(mechanic, rate, snapshot.getRoomType());
    // The filter factory exists only during this call; the constructor creates all its filters
    // from it and keeps no reference.
    const GenericBiquadFilterFactory filters;
    out = std::make_unique<Reflections>(blockSize, sampleRate, snapshot.getOutputFormat(), levelFactor,
                                        std::move(mechanic), spatializers, filters, delayOffset);
}

} // namespace halvox::velk
