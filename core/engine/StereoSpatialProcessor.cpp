/*
 * Renders two input channels as separate sources and sums them into one output. The left processor
 * writes the output directly, while the right one fills a block of its own that is then added.
 * Both scratch buffers are sized in the constructor, so outputChannels must match the format that
 * the two processors render to.
 */
#include "engine/StereoSpatialProcessor.h"

#include <algorithm>
#include <utility>

namespace halvox::velk {

StereoSpatialProcessor::StereoSpatialProcessor(std::unique_ptr<ISpatialProcessor> left,
                                               std::unique_ptr<ISpatialProcessor> right,
                                               std::unique_ptr<StereoSpatialParameterSetView> leftView,
                                               std::unique_ptr<StereoSpatialParameterSetView> rightView,
                                               std::uint64_t blockSize, std::uint64_t outputChannels)
    : left(std::move(left)), right(std::move(right)), leftView(std::move(leftView)), rightView(std::move(rightView)),
      rightInput(2, blockSize), rightOutput(outputChannels, blockSize)
{
}

void StereoSpatialProcessor::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    // The right processor sees input channel 1 as its channel 0; its channel 1 stays zero.
    if (input.getNumChannels() >= 2) {
        const auto frames = std::min(input.getNumFrames(), rightInput.getNumFrames());
        const float* source = input.getChannel(1);
        std::copy(source, source + frames, rightInput.getChannel(0));
    }
    left->process(input, output);
    right->process(rightInput, rightOutput);
    // Added last, because left->process writes all of output and would overwrite anything summed
    // earlier.
    output.add(rightOutput);
}

} // namespace halvox::velk
