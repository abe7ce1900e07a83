#include "formats/OutputFormat.h"
#include "formats/SpeakerLayouts.h"
#include "speakers/SpeakerSetProcessorBuilder.h"
#include "speakers/SpeakerSetProcessorFactory.h"
#include "support/SettledGains.h"

#include <boost/qvm/error.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvox::velk {
namespace {

using test::settledGains;

constexpr double rate = 48000.0;
constexpr std::uint64_t block = 512;

std::unique_ptr<ISpeakerSetProcessor> emptyProcessor()
{
    const auto fs = static_cast<float>(rate);
    auto heights = std::make_unique<VirtualHeightsProcessor>(
        std::make_unique<VirtualHeightsProcessor::PeakFilter>(fs, 1000.0f, 0.77f, 0.0f),
        std::make_unique<VirtualHeightsProcessor::ShelfFilter>(fs, 1000.0f, 0.77f, 0.0f));
    return std::make_unique<SpeakerSetProcessor>(block, rate, std::move(heights), std::make_unique<SpeakerFactory>());
}

// Builds from a record and returns the message of the std::out_of_range it throws.
std::string builderError(const SpeakerLayout& layout)
{
    std::unique_ptr<ISpatializer> out;
    try {
        SpeakerSetProcessorBuilder::create(out, layout, emptyProcessor());
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(out, nullptr);
        return e.what();
    }
    return "built";
}

TEST(SpeakerSetProcessorBuilder, RefusesFormatsWithoutALayout)
{
    for (std::int32_t id : {0, 2, 4, 9, 11, 47, 71, -1}) {
        std::unique_ptr<ISpatializer> out;
        try {
            SpeakerSetProcessorBuilder::create(out, id, emptyProcessor());
            ADD_FAILURE() << id << " was built";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "no such output format") << id;
        }
        EXPECT_EQ(out, nullptr);

        const OutputFormat format(id);
        try {
            SpeakerSetProcessorFactory().create(out, block, rate, &format);
            ADD_FAILURE() << id << " was built by the factory";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "no such output format") << id;
        }
    }
}

TEST(SpeakerSetProcessorBuilder, RefusesUnknownSpeakerTypesAndVertexKinds)
{
    SpeakerLayout layout = *findSpeakerLayout(22);
    EXPECT_EQ(builderError(layout), "built");

    SpeakerLayout badType = layout;
    badType.speakers[2].type = 2;
    EXPECT_EQ(builderError(badType), "no such speaker type");

    SpeakerLayout negativeType = layout;
    negativeType.speakers[0].type = -1;
    EXPECT_EQ(builderError(negativeType), "no such speaker type");

    SpeakerLayout badKind = layout;
    badKind.triangles.back().vertices[1].kind = 2;
    EXPECT_EQ(builderError(badKind), "no such speaker kind");
}

TEST(SpeakerSetProcessorBuilder, ASingularTriangleIsRefusedWhenItIsAdded)
{
    // Two equal vertices span no volume.
    SpeakerLayout layout = *findSpeakerLayout(22);
    layout.triangles.front().vertices[2] = layout.triangles.front().vertices[1];
    std::unique_ptr<ISpatializer> out;
    EXPECT_THROW(SpeakerSetProcessorBuilder::create(out, layout, emptyProcessor()), boost::qvm::zero_determinant_error);
}

TEST(SpeakerSetProcessorBuilder, ATriangleWithTheLfeChannelAsVertexIsLeftOut)
{
    // 5.1 ITU with one more triangle through the LFE channel (3): it has no speaker
    // handle, so the triangle is ignored and panning is unchanged.
    SpeakerLayout layout = *findSpeakerLayout(27);
    LayoutTriangle throughLfe;
    throughLfe.vertices[0] = {LayoutTriangle::Vertex::Real, 0};
    throughLfe.vertices[1] = {LayoutTriangle::Vertex::Real, 3};
    throughLfe.vertices[2] = {LayoutTriangle::Vertex::Real, 2};
    layout.triangles.insert(layout.triangles.begin(), throughLfe);
    std::unique_ptr<ISpatializer> out;
    SpeakerSetProcessorBuilder::create(out, layout, emptyProcessor());
    ASSERT_NE(out, nullptr);
    const auto g = settledGains(*out, 6, block, {-15.0f, 0.0f, true});
    EXPECT_NEAR(g[0], 0.70710678f, 1e-5);
    EXPECT_NEAR(g[2], 0.70710678f, 1e-5);
}

TEST(SpeakerSetProcessorBuilder, EveryLayoutPutsEachSpeakerOnItsOwnChannel)
{
    // A source at a speaker's direction plays from that speaker's channel alone, and the
    // LFE level reaches the LFE channel only.
    for (const auto& layout : speakerLayouts()) {
        const OutputFormat format(layout.format);
        std::unique_ptr<ISpatializer> s;
        SpeakerSetProcessorFactory().create(s, block, rate, &format);
        ASSERT_NE(s, nullptr) << layout.format;
        const auto channels = layout.speakers.size();
        for (std::uint64_t c = 0; c < channels; ++c) {
            const auto& speaker = layout.speakers[c];
            if (speaker.type != LayoutSpeaker::Regular)
                continue;
            const SpatializerDirection at{speaker.position.getAzimuth(), speaker.position.getElevation(), true};
            const auto g = settledGains(*s, channels, block, at, 1.0f, 0.5f);
            for (std::uint64_t other = 0; other < channels; ++other) {
                const bool lfe = layout.speakers[other].type == LayoutSpeaker::Lfe;
                const float expected = other == c ? 1.0f : (lfe ? 0.5f : 0.0f);
                EXPECT_NEAR(g[other], expected, 1e-3)
                    << "layout " << layout.format << ", source at speaker " << c << ", channel " << other;
            }
        }
    }
}

} // namespace
} // namespace halvox::velk
