#include "speakers/SpeakerFactory.h"
#include "speakers/VirtualSpeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace halvox::velk {
namespace {

struct Ring {
    explicit Ring(std::vector<float> azimuths, float poleElevation = 90.0f)
    {
        const SpeakerFactory factory;
        for (float az : azimuths) {
            owned.push_back(factory.createSpeaker(SphericalPosition::fromPolar(0.0f, az, 1.5f), owned.size(), 48000.0));
            speakers.push_back(owned.back().get());
        }
        pole = std::make_unique<VirtualSpeaker>(
            LayoutVirtualSpeaker{SphericalPosition::fromPolar(poleElevation, 0.0f, 1.5f), {}}, speakers);
    }

    std::vector<float> weights() const
    {
        std::vector<float> w;
        for (const auto& e : pole->getEntries())
            w.push_back(e.weight);
        return w;
    }

    std::vector<std::unique_ptr<ISpeaker>> owned;
    std::vector<ISpeaker*> speakers;
    std::unique_ptr<VirtualSpeaker> pole;
};

TEST(VirtualSpeaker, WeightsShareOutEachUsedSideOfEachAxis)
{
    struct Case {
        const char* what;
        std::vector<float> azimuths;
        std::vector<float> weights;
    };
    const float c30 = 0.8660254f;
    const Case cases[] = {
        // Four sides used: each speaker's side fractions over 4.
        {"square", {-45, 45, -135, 135}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"cross", {0, 90, 180, -90}, {0.25f, 0.25f, 0.25f, 0.25f}},
        // Only the front is used along z: three sides.
        {"front arc", {-30, 0, 30}, {(1 + c30 / (2 * c30 + 1)) / 3, (1 / (2 * c30 + 1)) / 3, (1 + c30 / (2 * c30 + 1)) / 3}},
        // One side only: no division.
        {"single", {0}, {1.0f}},
    };
    for (const auto& c : cases) {
        const Ring ring(c.azimuths);
        const auto w = ring.weights();
        ASSERT_EQ(w.size(), c.weights.size());
        float sum = 0.0f;
        for (std::size_t i = 0; i < w.size(); ++i) {
            EXPECT_NEAR(w[i], c.weights[i], 1e-6) << c.what << ", speaker " << i;
            sum += w[i];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6) << c.what;
    }
}

TEST(VirtualSpeaker, DistributesItsShareAndReportsItsHeight)
{
    Ring top({-30, 30, 0, -110, 110}, 90.0f), bottom({-30, 30, 0, -110, 110}, -90.0f);
    top.pole->addDirect(0.8f);
    bottom.pole->addIndirect(0.8f);
    EXPECT_NEAR(top.pole->getHeight(), 0.8f, 1e-6);
    EXPECT_NEAR(bottom.pole->getHeight(), -0.8f, 1e-6);
    EXPECT_EQ(top.pole->getPosition().getElevation(), 90.0f);

    // Each ring speaker's gain settles at (0.8 w)^0.75.
    std::vector<float> ones(512, 1.0f);
    MultichannelBuffer out(5, 512);
    for (auto* s : top.speakers)
        s->process(ChannelView{ones.data(), ones.size()}, out);
    const auto w = top.weights();
    for (std::size_t c = 0; c < 5; ++c)
        EXPECT_NEAR(out.getChannel(c)[511], std::pow(0.8f * w[c], 0.75f), 1e-6) << c;

    top.pole->resetShares();
    EXPECT_EQ(top.pole->getHeight(), 0.0f);
}

} // namespace
} // namespace halvox::velk
