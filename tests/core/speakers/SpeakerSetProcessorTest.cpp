#include "formats/OutputFormat.h"
#include "formats/SpeakerLayouts.h"
#include "speakers/SpeakerSetProcessorFactory.h"
#include "support/AllocationCounter.h"
#include "support/SettledGains.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace halvox::velk {
namespace {

using test::settledGains;

constexpr double rate = 48000.0;
constexpr std::uint64_t block = 512; // longer than the 239-sample ramps

SpatializerDirection at(float azimuth, float elevation) { return {azimuth, elevation, true}; }

std::unique_ptr<ISpatializer> panner(std::int32_t format, std::uint64_t blockSize = block)
{
    const OutputFormat f(format);
    std::unique_ptr<ISpatializer> s;
    SpeakerSetProcessorFactory().create(s, blockSize, rate, &f);
    return s;
}

double regularPower(const SpeakerLayout& layout, const std::vector<float>& g)
{
    double power = 0.0;
    for (std::size_t c = 0; c < g.size(); ++c)
        if (layout.speakers[c].type == LayoutSpeaker::Regular)
            power += static_cast<double>(g[c]) * g[c];
    return power;
}

// The geometry of a layout's triangles, solved here by Cramer's rule: the vertex weights of
// a direction p (x right, y up, z front) such that sum(w_k v_k) = p.
struct Vec {
    double x, y, z;
};

Vec directionOf(double azimuthDeg, double elevationDeg)
{
    const double a = azimuthDeg * std::numbers::pi / 180.0, e = elevationDeg * std::numbers::pi / 180.0;
    return {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
}

double det(const Vec& a, const Vec& b, const Vec& c)
{
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

std::array<double, 3> solve(const std::array<Vec, 3>& v, const Vec& p)
{
    const double d = det(v[0], v[1], v[2]);
    return {det(p, v[1], v[2]) / d, det(v[0], p, v[2]) / d, det(v[0], v[1], p) / d};
}

Vec vertexPosition(const SpeakerLayout& layout, const LayoutTriangle::Vertex& v)
{
    if (v.kind == LayoutTriangle::Vertex::Virtual) {
        const bool top = layout.virtualSpeakers[v.index].position.getElevation() > 0.0f;
        return {0.0, top ? 1.0 : -1.0, 0.0};
    }
    const auto& p = layout.speakers[v.index].position;
    return {p.getX(), p.getY(), p.getZ()};
}

TEST(SpeakerPanning, AnyDirectionInsideATriangleOfRealSpeakersKeepsUnitPower)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), turn(-180.0, 180.0);
    constexpr double margin = 1e-3; // stay clear of edges, where two triangles meet
    int checked = 0;
    for (const auto& layout : speakerLayouts()) {
        auto s = panner(layout.format);
        const auto channels = layout.speakers.size();
        for (int n = 0; n < 150; ++n) {
            const double azimuth = turn(rng);
            const double elevation = std::asin(unit(rng)) * 180.0 / std::numbers::pi; // uniform on the sphere
            const Vec p = directionOf(azimuth, elevation);

            const LayoutTriangle* inside = nullptr;
            bool nearOrVirtual = false;
            std::array<double, 3> weights{};
            for (const auto& t : layout.triangles) {
                std::array<Vec, 3> v;
                bool virtualVertex = false;
                for (int k = 0; k < 3; ++k) {
                    v[k] = vertexPosition(layout, t.vertices[k]);
                    virtualVertex |= t.vertices[k].kind == LayoutTriangle::Vertex::Virtual;
                }
                const auto w = solve(v, p);
                const double lowest = std::min({w[0], w[1], w[2]});
                if (lowest > -margin && (virtualVertex || lowest < margin))
                    nearOrVirtual = true;
                else if (lowest >= margin) {
                    inside = &t;
                    weights = w;
                }
            }

            const auto g = settledGains(*s, channels, block, at(static_cast<float>(azimuth), static_cast<float>(elevation)));
            double loudest = 0.0;
            for (float x : g) {
                ASSERT_TRUE(std::isfinite(x));
                loudest = std::max(loudest, static_cast<double>(x));
            }
            EXPECT_GT(loudest, 0.1) << "layout " << layout.format << " is silent at " << azimuth << "/" << elevation;
            if (inside == nullptr || nearOrVirtual)
                continue;

            ++checked;
            EXPECT_NEAR(regularPower(layout, g), 1.0, 1e-5)
                << "layout " << layout.format << " at " << azimuth << "/" << elevation;
            const double sum = weights[0] + weights[1] + weights[2];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(g[inside->vertices[k].index], std::sqrt(weights[k] / sum), 1e-5)
                    << "layout " << layout.format << ", speaker " << inside->vertices[k].index;
        }
    }
    EXPECT_GT(checked, 500); // the layouts with height speakers give plenty of such directions
}

TEST(SpeakerPanning, EarLevelDirectionsKeepUnitPowerInEveryLayout)
{
    // On the horizon the triangle above it wins, and its pole vertex gets no share worth
    // hearing, so even layouts without height speakers keep unit power there.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> turn(-180.0f, 180.0f);
    for (const auto& layout : speakerLayouts()) {
        auto s = panner(layout.format);
        for (int n = 0; n < 40; ++n) {
            const float azimuth = turn(rng);
            const auto g = settledGains(*s, layout.speakers.size(), block, at(azimuth, 0.0f));
            EXPECT_NEAR(regularPower(layout, g), 1.0, 1e-5) << "layout " << layout.format << " at " << azimuth;
        }
    }
}

TEST(SpeakerPanning, FivePointOneSpeakersAndLfe)
{
    // 5.1 ITU: L -30, R 30, C 0, LFE, Ls -110, Rs 110.
    struct Case {
        float azimuth;
        std::array<float, 6> expected; // LFE channel left out: checked below
    };
    const Case cases[] = {
        {-30.0f, {1, 0, 0, 0, 0, 0}},
        {30.0f, {0, 1, 0, 0, 0, 0}},
        {0.0f, {0, 0, 1, 0, 0, 0}},
        {-15.0f, {0.70710678f, 0, 0.70710678f, 0, 0, 0}},
        {15.0f, {0, 0.70710678f, 0.70710678f, 0, 0, 0}},
        {-110.0f, {0, 0, 0, 0, 1, 0}},
        {180.0f, {0, 0, 0, 0, 0.70710678f, 0.70710678f}},
    };
    for (const auto& c : cases) {
        auto s = panner(27);
        const auto g = settledGains(*s, 6, block, at(c.azimuth, 0.0f), 1.0f, 0.0f);
        for (int ch = 0; ch < 6; ++ch) {
            // The square-root law lifts rounding-sized shares to some 1e-4 (-74 dB).
            if (ch == 3)
                continue;
            EXPECT_NEAR(g[ch], c.expected[ch], c.expected[ch] > 0 ? 1e-5 : 1e-3)
                << "azimuth " << c.azimuth << ", channel " << ch;
        }
        EXPECT_EQ(g[3], 0.0f);
    }

    // The LFE channel carries the LFE gain times the feed, which carries the direction gain.
    auto s = panner(27);
    const auto g = settledGains(*s, 6, block, at(-30.0f, 0.0f), 0.5f, 0.25f);
    EXPECT_NEAR(g[0], 0.5f, 1e-5);
    EXPECT_NEAR(g[3], 0.125f, 1e-6);
}

TEST(SpeakerPanning, GainsRampInOverFiveMilliseconds)
{
    auto s = panner(27);
    s->setPosition(at(-30.0f, 0.0f), 1.0f, 0.0f);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer out(6, block);
    s->process(ChannelView{ones.data(), ones.size()}, out);
    const float* left = out.getChannel(0);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_NEAR(left[120], 120.0f / 239.0f, 1e-4);
    EXPECT_LT(left[238], 1.0f);
    EXPECT_NEAR(left[239], 1.0f, 1e-6);
}

TEST(SpeakerPanning, TheSamePositionAgainOnlyUpdatesTheLfeGain)
{
    // Both panners get the same position; the second one gets it again mid-ramp with another
    // LFE gain. Its speakers must go on as if nothing happened.
    auto once = panner(27), twice = panner(27);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer a(6, 100), b(6, 100);
    once->setPosition(at(-20.0f, 0.0f), 0.8f, 0.2f);
    twice->setPosition(at(-20.0f, 0.0f), 0.8f, 0.2f);
    once->process(ChannelView{ones.data(), ones.size()}, a);
    twice->process(ChannelView{ones.data(), ones.size()}, b);

    twice->setPosition(at(-20.0f, 0.0f), 0.8f, 0.6f);
    MultichannelBuffer a2(6, block), b2(6, block);
    once->process(ChannelView{ones.data(), ones.size()}, a2);
    twice->process(ChannelView{ones.data(), ones.size()}, b2);
    for (std::uint64_t ch : {0, 1, 2, 4, 5})
        for (std::uint64_t i = 0; i < block; ++i)
            ASSERT_EQ(a2.getChannel(ch)[i], b2.getChannel(ch)[i]) << "channel " << ch << ", sample " << i;
    EXPECT_NEAR(a2.getChannel(3)[block - 1], 0.8f * 0.2f, 1e-4);
    EXPECT_NEAR(b2.getChannel(3)[block - 1], 0.8f * 0.6f, 1e-4);
}

TEST(SpeakerPanning, AnEmptyOrShortInputAddsOnlyWhatItHas)
{
    auto s = panner(27);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer out(6, block);
    s->setPosition(at(-15.0f, 0.0f), 1.0f, 1.0f);
    s->process(ChannelView{ones.data(), ones.size()}, out);

    // Nothing of the previous block comes back for an empty input.
    out.clear();
    s->process(ChannelView{}, out);
    for (std::uint64_t ch = 0; ch < 6; ++ch)
        for (std::uint64_t i = 0; i < block; ++i)
            ASSERT_EQ(out.getChannel(ch)[i], 0.0f) << "channel " << ch << ", sample " << i;

    // A short input fills its own frames and leaves the rest of the output as it was.
    std::vector<float> shortInput(100, 1.0f);
    s->process(ChannelView{shortInput.data(), shortInput.size()}, out);
    for (std::uint64_t i = 0; i < block; ++i) {
        ASSERT_NEAR(out.getChannel(0)[i], i < 100 ? 0.70710678f : 0.0f, 1e-5) << i;
        ASSERT_NEAR(out.getChannel(3)[i], i < 100 ? 1.0f : 0.0f, 1e-5) << i;
    }

    // An output with fewer channels than the layout only gets the channels it has.
    MultichannelBuffer narrow(2, block);
    s->process(ChannelView{ones.data(), ones.size()}, narrow);
    EXPECT_NEAR(narrow.getChannel(0)[block - 1], 0.70710678f, 1e-5);
}

TEST(SpeakerPanning, OutputIsAddedTo)
{
    auto s = panner(25);
    std::vector<float> ones(block, 1.0f);
    MultichannelBuffer out(5, block);
    s->setPosition(at(-30.0f, 0.0f), 1.0f, 0.0f);
    s->process(ChannelView{ones.data(), ones.size()}, out);
    s->process(ChannelView{ones.data(), ones.size()}, out);
    EXPECT_NEAR(out.getChannel(0)[block - 1], 2.0f, 1e-5);
}

TEST(SpeakerPanning, MovingSourcesAllocateNothing)
{
    // 9.1.6 has the most triangles; 5.1 has both poles virtual and an LFE channel.
    for (std::int32_t format : {48, 27}) {
        auto s = panner(format);
        std::vector<float> ones(block, 1.0f);
        MultichannelBuffer out(16, block);
        halvox::test::AllocationCounter counter;
        for (int b = 0; b < 50; ++b) {
            const auto d = at(static_cast<float>(b * 7 - 180), static_cast<float>(b % 19 * 10 - 90));
            s->setPosition(d, 0.02f * static_cast<float>(b), 0.5f);
            s->process(b % 4 == 0 ? ChannelView{} : ChannelView{ones.data(), ones.size()}, out);
        }
        EXPECT_EQ(counter.count(), 0u) << format;
    }
}

} // namespace
} // namespace halvox::velk
