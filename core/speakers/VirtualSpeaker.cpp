#include "speakers/VirtualSpeaker.h"

namespace halvox::velk {

namespace {
// Magnitudes of the positive and negative parts of one axis over the ring.
struct AxisSums {
    float positive = 0.0f;
    float negative = 0.0f;

    void add(float v)
    {
        if (v >= 0.0f)
            positive += v;
        else
            negative -= v;
    }

    int used() const { return (positive > 0.0f ? 1 : 0) + (negative > 0.0f ? 1 : 0); }

    float fraction(float v) const
    {
        if (v > 0.0f && positive > 0.0f)
            return v / positive;
        if (v < 0.0f && negative > 0.0f)
            return -v / negative;
        return 0.0f;
    }
};

CartesianPoint projected(const ISpeaker& speaker)
{
    const auto p = speaker.getPosition();
    return SphericalPosition::polarToCartesian(p.getDistance(), 0.0f, p.getAzimuth());
}
} // namespace

VirtualSpeaker::VirtualSpeaker(const LayoutVirtualSpeaker& record, const std::vector<ISpeaker*>& speakers)
    : pole(record.position)
{
    // Each used sign of each axis hands out a total of 1 over the ring; dividing by the
    // number of used signs makes a full ring's weights add up to 1.
    AxisSums x, y, z;
    for (const auto* s : speakers) {
        const auto q = projected(*s);
        x.add(q.x);
        y.add(q.y);
        z.add(q.z);
    }
    const int used = x.used() + y.used() + z.used();
    const float divisor = used > 1 ? static_cast<float>(used) : 1.0f;

    entries.reserve(speakers.size());
    for (auto* s : speakers) {
        const auto q = projected(*s);
        entries.push_back({s, (x.fraction(q.x) + y.fraction(q.y) + z.fraction(q.z)) / divisor});
    }
}

void VirtualSpeaker::distribute(float value)
{
    height = 0.0f;
    const float poleElevation = pole.getElevation();
    for (const auto& e : entries) {
        const float share = value * e.weight;
        e.speaker->addIndirect(share);
        height += (poleElevation - e.speaker->getPosition().getElevation()) / 90.0f * share;
    }
}

} // namespace halvox::velk
