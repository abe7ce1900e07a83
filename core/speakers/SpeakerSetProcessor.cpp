#include "speakers/SpeakerSetProcessor.h"

#include "templates/Angles.h"

#include <boost/qvm/mat.hpp>
#include <boost/qvm/mat_operations.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvox::velk {

namespace {
using Gains = std::array<double, 3>;

double negativeSum(const Gains& g) { return std::min(g[0], 0.0) + std::min(g[1], 0.0) + std::min(g[2], 0.0); }
} // namespace

SpeakerTriangle::SpeakerTriangle(ISurroundSpeaker* a, ISurroundSpeaker* b, ISurroundSpeaker* c) : speakers{a, b, c}
{
    // An ear-level speaker counts as a hair below the horizon, so a source on the horizon
    // falls on the upper triangles.
    constexpr float m = std::numeric_limits<float>::min();
    boost::qvm::mat<double, 3, 3> l;
    for (int i = 0; i < 3; ++i) {
        const auto p = speakers[i]->getPosition();
        float y = p.getY();
        if (y > -m && y < m)
            y = -m;
        l.a[i][0] = p.getZ();
        l.a[i][1] = p.getX();
        l.a[i][2] = y;
    }
    const auto inv = boost::qvm::inverse(l);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inverse[r][k] = inv.a[r][k];
}

SpeakerSetProcessor::SpeakerSetProcessor(std::uint64_t blockSize, double rate,
                                         std::unique_ptr<IVirtualHeightsProcessor> virtualHeights,
                                         std::unique_ptr<ISpeakerFactory> speakerFactory)
    : sampleRate(rate), scratch(1, blockSize), heights(std::move(virtualHeights)), factory(std::move(speakerFactory))
{
}

ISpeaker* SpeakerSetProcessor::addSpeaker(const SphericalPosition& position, std::uint64_t channel)
{
    speakers.push_back(factory->createSpeaker(position, channel, sampleRate));
    return speakers.back().get();
}

IVirtualSpeaker* SpeakerSetProcessor::addVirtualSpeaker(const LayoutVirtualSpeaker& record,
                                                        const std::vector<ISpeaker*>& listed)
{
    return heights->addVirtualSpeaker(factory->createVirtualSpeaker(record, listed));
}

void SpeakerSetProcessor::addLfeSpeaker(std::uint64_t channel)
{
    lfeSpeakers.push_back(factory->createLfeSpeaker(channel, sampleRate));
}

void SpeakerSetProcessor::addTriangle(ISurroundSpeaker* a, ISurroundSpeaker* b, ISurroundSpeaker* c)
{
    if (a == nullptr || b == nullptr || c == nullptr)
        return;
    triangles.emplace_back(a, b, c);
}

void SpeakerSetProcessor::setPosition(const SpatializerDirection& direction, float gain, float lfeGain)
{
    for (auto& lfe : lfeSpeakers)
        lfe->setDirect(lfeGain);

    if (lastDirection.valid && direction.valid && direction.azimuth == lastDirection.azimuth &&
        direction.elevation == lastDirection.elevation && gain == lastGain)
        return;
    lastDirection = direction;
    lastGain = gain;

    pan(direction);

    heights->setInputGain(gain);
    heights->update();
}

void SpeakerSetProcessor::pan(const SpatializerDirection& direction)
{
    const double az = tamb::radians(static_cast<double>(direction.azimuth));
    const double el = tamb::radians(static_cast<double>(direction.elevation));
    const double p[3] = {std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)};

    // The first triangle that holds the direction (no negative gain) wins; failing that,
    // the one that misses it least.
    Gains best{-1.0, -1.0, -1.0};
    double bestNegative = negativeSum(best);
    const SpeakerTriangle* chosen = nullptr;
    for (const auto& t : triangles) {
        for (auto* s : t.speakers)
            s->resetShares();
        if (bestNegative == 0.0)
            continue;
        Gains g{};
        for (int k = 0; k < 3; ++k)
            g[k] = p[0] * t.inverse[0][k] + p[1] * t.inverse[1][k] + p[2] * t.inverse[2][k];
        const double negative = negativeSum(g);
        if (negative > bestNegative) {
            best = g;
            bestNegative = negative;
            chosen = &t;
        }
    }
    if (chosen == nullptr)
        return;

    for (auto& g : best)
        g = g > 0.0 ? g : 0.0;
    const double sum = best[0] + best[1] + best[2];
    // A chosen triangle whose clamped gains are all 0 has nothing to share; it leaves every
    // speaker silent rather than dividing by zero.
    if (!(sum > 0.0))
        return;
    for (int k = 0; k < 3; ++k)
        chosen->speakers[k]->addDirect(static_cast<float>(best[k] / sum));
}

void SpeakerSetProcessor::process(ChannelView input, MultichannelBuffer& output)
{
    const ChannelView feed = scratch.getChannelView(0);
    heights->process(input, feed);
    // What the filters did not write (all of it for an empty input) is cleared, so no
    // sample of an earlier block reaches the speakers again.
    const std::uint64_t written = input.empty() || feed.empty() ? 0 : std::min(input.frames, feed.frames);
    std::fill(feed.begin() + written, feed.end(), 0.0f);

    for (auto& s : speakers)
        s->process(feed, output);
    for (auto& s : lfeSpeakers)
        s->process(feed, output);
}

} // namespace halvox::velk
