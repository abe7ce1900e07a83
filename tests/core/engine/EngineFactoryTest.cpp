#include "engine/EngineFactory.h"

#include "engine/EngineFakes.h"
#include "engine/EngineManager.h"
#include "engine/Fade.h"
#include "engine/XFadedEngine.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace halvox;
using namespace halvox::velk;
using namespace halvox::test;

namespace {

struct Rig {
    ParameterSet parameters;
    boost::any clarity = 0;
    FakeHrir hrir;
    FactoryCalls calls;
    Lifetimes lifetimes;
    std::string folder = "/first";

    Rig() { parameters.setReverbEnabled(false, false); }

    std::unique_ptr<EngineFactory> factory()
    {
        return std::make_unique<EngineFactory>(100, std::make_unique<FakeProcessorFactory>(&calls, &lifetimes),
                                               std::make_unique<FakeReverbFilterFactory>(), hrir, parameters, clarity);
    }
};

} // namespace

TEST(EngineFactory, LoadsTheHrirSetForTheRateAndFolderBeforeBuilding)
{
    Rig rig;
    auto factory = rig.factory();
    std::unique_ptr<IEngine> engine;
    factory->create(engine, 512, 44100.9, 1, "/filled/by/prepare");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(rig.hrir.loads, 1);
    EXPECT_EQ(rig.hrir.lastRate, 44100);
    EXPECT_EQ(rig.hrir.lastFolder, "/filled/by/prepare");
    EXPECT_EQ(engine->getNumOutputChannels(), 2u);
    EXPECT_EQ(rig.calls.blockSizes.front(), 512u);
    EXPECT_EQ(rig.calls.sampleRates.front(), 44100.9);
}

TEST(EngineFactory, HrirFailureBuildsNothing)
{
    Rig rig;
    rig.hrir.fail = true;
    auto factory = rig.factory();
    std::unique_ptr<IEngine> engine;
    EXPECT_THROW(factory->create(engine, 512, 48000.0, 1, rig.folder), std::runtime_error);
    EXPECT_EQ(engine, nullptr);
    EXPECT_TRUE(rig.calls.list().empty());
    EXPECT_THROW(factory->createCrossfaded(engine, nullptr, 512, 48000.0, 1, rig.folder), std::runtime_error);
}

TEST(EngineFactory, CrossfadedEngineTakesOverFromTheRunningOne)
{
    Rig rig;
    auto factory = rig.factory();
    auto running = std::make_shared<ConstantEngine>(5.0f, 2, &rig.lifetimes);
    rig.parameters.setOutputFormat(OutputFormat(IOutputFormat::Ambix2), false);
    std::unique_ptr<IEngine> engine;
    factory->createCrossfaded(engine, running, 64, 48000.0, 1, rig.folder);
    ASSERT_NE(dynamic_cast<XFadedEngine*>(engine.get()), nullptr);
    EXPECT_EQ(engine->getNumOutputChannels(), 9u) << "the new engine's channels";

    // The new engine starts with B zero frames underneath the blend: the first frames are
    // the old engine's output scaled by one minus the new engine's weight.
    MultichannelBuffer out(9, 32);
    MultichannelBuffer in(1, 32);
    engine->process(in, out);
    EXPECT_NEAR(out.getChannel(0)[0], 5.0f * (1.0f - 1.0f / 4800.0f), 1e-5f);
    EXPECT_NEAR(out.getChannel(1)[31], 6.0f * (1.0f - 32.0f / 4800.0f), 1e-5f);
    EXPECT_EQ(out.getChannel(4)[10], 0.0f) << "channels the old engine lacks start silent";
}

// The parameter is a list of host block sizes, repeated from its start until the input is used up.
class ManagedEngineLatency : public testing::TestWithParam<std::vector<std::uint64_t>> {};

TEST_P(ManagedEngineLatency, OutputIsTheFadedInputExactlyBFramesLate)
{
    constexpr std::uint64_t b = 512;
    Rig rig;
    EngineManager manager(rig.factory(), rig.parameters);
    manager.prepare(b, 48000.0, 1, rig.folder);

    const auto input = noise(20 * b, 21);
    std::vector<float> output(input.size());
    const auto& blocks = GetParam();
    std::uint64_t start = 0;
    for (std::size_t n = 0; start < input.size(); ++n) {
        const auto frames = std::min<std::uint64_t>(blocks[n % blocks.size()], input.size() - start);
        // In place over a stereo host buffer, as the plug-in hands it over.
        MultichannelBuffer host(2, frames);
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(start), frames, host.getChannel(0));
        manager.process(MultichannelBuffer::borrow(host.getChannels(), 1, frames), host);
        std::copy_n(host.getChannel(0), frames, output.begin() + static_cast<std::ptrdiff_t>(start));
        for (std::uint64_t i = 0; i < frames; ++i)
            ASSERT_EQ(host.getChannel(1)[i], 0.0f);
        start += frames;
    }

    MultichannelBuffer faded(1, input.size());
    std::copy(input.begin(), input.end(), faded.getChannel(0));
    Fade(100, 48000, 0.0f, 1.0f).process(faded);
    for (std::uint64_t k = 0; k < output.size(); ++k)
        ASSERT_EQ(output[k], k < b ? 0.0f : faded.getChannel(0)[k - b]) << "frame " << k;
}

std::vector<std::uint64_t> randomBlocks(unsigned seed, std::uint64_t largest)
{
    // The fixed seed repeats the same pattern on each run. Both ends of the range are included, so
    // empty blocks can occur.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint64_t> size(0, largest);
    std::vector<std::uint64_t> blocks(300);
    for (auto& n : blocks)
        n = size(random);
    return blocks;
}

// Covers single frames, sizes just below and exactly at B = 512, sizes above it, and mixed runs up
// to 1536 frames, where one call can span several engine blocks.
INSTANTIATE_TEST_SUITE_P(HostBlocks, ManagedEngineLatency,
                         testing::Values(std::vector<std::uint64_t>{1}, std::vector<std::uint64_t>{100},
                                         std::vector<std::uint64_t>{480}, std::vector<std::uint64_t>{511},
                                         std::vector<std::uint64_t>{512}, std::vector<std::uint64_t>{1500},
                                         randomBlocks(1, 511), randomBlocks(2, 3 * 512)));
