/*
 * Maps the height reported by the virtual speakers to the settings of a peak and a low shelf, then
 * runs the feed through both in series. Heights change while the panner hands out shares, so
 * update has to follow panning.
 */
#include "speakers/VirtualHeightsProcessor.h"

#include <algorithm>

namespace halvox::velk {

namespace {
constexpr float shelfFrequency = 225.0f;
constexpr float shelfQ = 0.707f;
constexpr float shelfDbPerHeight = -2.3f;

constexpr float topFrequency = 4000.0f;
constexpr float topDbPerHeight = 7.0f;
constexpr float topQ = 0.7f;

constexpr float bottomFrequency = 8100.0f;
constexpr float bottomDbPerHeight = 15.0f;
constexpr float bottomQ = 1.85f;
} // namespace

VirtualHeightsProcessor::VirtualHeightsProcessor(std::unique_ptr<PeakFilter> p, std::unique_ptr<ShelfFilter> s)
    : peak(std::move(p)), shelf(std::move(s))
{
    shelf->setQ(shelfQ);
    shelf->setFrequency(shelfFrequency);
}

IVirtualSpeaker* VirtualHeightsProcessor::addVirtualSpeaker(std::unique_ptr<IVirtualSpeaker> speaker)
{
    virtualSpeakers.push_back(std::move(speaker));
    return virtualSpeakers.back().get();
}

void VirtualHeightsProcessor::setInputGain(float gain) { peak->setInputGain(gain); }

void VirtualHeightsProcessor::update()
{
    // The first non-zero height in insertion order decides; later ones are not added to it.
    float h = 0.0f;
    for (const auto& v : virtualSpeakers) {
        if (v->getHeight() != 0.0f) {
            h = v->getHeight();
            break;
        }
    }

    if (h == 0.0f) {
        peak->setGain(0.0f);
        shelf->setGain(0.0f);
        return;
    }
    if (h > 0.0f) {
        peak->setFrequency(topFrequency);
        peak->setGain(topDbPerHeight * h);
        peak->setQ(topQ);
    } else {
        peak->setFrequency(bottomFrequency);
        peak->setGain(bottomDbPerHeight * h);
        peak->setQ(bottomQ);
    }
    shelf->setGain(shelfDbPerHeight * h);
}

void VirtualHeightsProcessor::process(ChannelView input, ChannelView output)
{
    // The peak runs even at 0 dB, because it carries the input gain and moves the signal into
    // output, where the shelf works in place.
    peak->process(input, output);
    const std::uint64_t frames = input.empty() || output.empty() ? 0 : std::min(input.frames, output.frames);
    if (frames > 0)
        shelf->process(ChannelView{output.data, frames});
}

} // namespace halvox::velk
