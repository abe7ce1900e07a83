/*
 * Checks how a stereo processor feeds its two inner processors and joins their results. Fakes
 * stand in for both paths: they record their input and write an offset plus their channel 0, 0 for
 * the left and 1000 for the right. One process call therefore shows the routing in the recordings
 * and the sum in the output samples.
 */
#include "engine/StereoSpatialProcessor.h"

#include "parameters/ParameterSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace halvox::velk;

namespace {
// Keeps a copy of what it was given and writes a fixed value plus input channel 0.
class CapturingProcessor : public ISpatialProcessor {
public:
    CapturingProcessor(std::vector<std::vector<float>>& seen, float offset) : seen(seen), offset(offset) {}
    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override
    {
        // Dropping the previous recording means the tests see the input of the latest call.
        seen.clear();
        for (std::uint64_t c = 0; c < input.getNumChannels(); ++c)
            seen.emplace_back(input.getChannel(c), input.getChannel(c) + input.getNumFrames());
        for (std::uint64_t c = 0; c < output.getNumChannels(); ++c)
            for (std::uint64_t i = 0; i < output.getNumFrames(); ++i)
                output.getChannel(c)[i] = offset + input.getChannel(0)[i];
    }

private:
    std::vector<std::vector<float>>& seen;
    const float offset;
};

// The two vectors are declared before the processor because its fakes hold references to them.
// Members are destroyed in reverse order, so the references stay valid for the processor's whole
// life.
struct Rig {
    ParameterSet parameters;
    std::vector<std::vector<float>> left, right;
    StereoSpatialProcessor processor{std::make_unique<CapturingProcessor>(left, 0.0f),
                                     std::make_unique<CapturingProcessor>(right, 1000.0f),
                                     std::make_unique<StereoSpatialParameterSetView>(parameters, 0),
                                     std::make_unique<StereoSpatialParameterSetView>(parameters, 1),
                                     4,
                                     3};
};
} // namespace

TEST(StereoSpatialProcessor, RightPathGetsChannelOneAloneAndTheOutputsAdd)
{
    Rig rig;
    MultichannelBuffer input(2, 4);
    for (std::uint64_t i = 0; i < 4; ++i) {
        input.getChannel(0)[i] = static_cast<float>(i);
        input.getChannel(1)[i] = 10.0f + static_cast<float>(i);
    }
    MultichannelBuffer output(3, 4);
    rig.processor.process(input, output);

    ASSERT_EQ(rig.left.size(), 2u);
    EXPECT_EQ(rig.left[1], (std::vector<float>{10, 11, 12, 13})) << "the left path sees the whole input";
    ASSERT_EQ(rig.right.size(), 2u);
    EXPECT_EQ(rig.right[0], (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(rig.right[1], (std::vector<float>{0, 0, 0, 0}));
    // For frame 2 the left path gives 0 + 2 and the right 1000 + 12, so all three output channels
    // hold 1014.
    for (std::uint64_t c = 0; c < 3; ++c)
        for (std::uint64_t i = 0; i < 4; ++i)
            EXPECT_EQ(output.getChannel(c)[i], static_cast<float>(i) + 1000.0f + 10.0f + static_cast<float>(i));
}

TEST(StereoSpatialProcessor, MonoInputLeavesTheRightPathSilent)
{
    Rig rig;
    MultichannelBuffer input(1, 4);
    input.getChannel(0)[0] = 1.0f;
    MultichannelBuffer output(3, 4);
    rig.processor.process(input, output);
    ASSERT_EQ(rig.right.size(), 2u);
    EXPECT_EQ(rig.right[0], (std::vector<float>{0, 0, 0, 0}));
    // The left path adds 0 + 1 and the right 1000 + 0, since its channel 0 is silent for mono
    // input.
    EXPECT_EQ(output.getChannel(2)[0], 1001.0f);
}
