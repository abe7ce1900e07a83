#pragma once

#include "engine/Processors.h"
#include "parameters/StereoSpatialParameterSetView.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// A stereo source as two sources: the left processor renders input channel 0 on the left
// view, the right one renders input channel 1 on the right view, and the results add up.
class StereoSpatialProcessor : public ISpatialProcessor {
public:
    StereoSpatialProcessor(std::unique_ptr<ISpatialProcessor> left, std::unique_ptr<ISpatialProcessor> right,
                           std::unique_ptr<StereoSpatialParameterSetView> leftView,
                           std::unique_ptr<StereoSpatialParameterSetView> rightView, std::uint64_t blockSize,
                           std::uint64_t outputChannels);

    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;

private:
    std::unique_ptr<ISpatialProcessor> left;
    std::unique_ptr<ISpatialProcessor> right;
    std::unique_ptr<StereoSpatialParameterSetView> leftView;
    std::unique_ptr<StereoSpatialParameterSetView> rightView;
    MultichannelBuffer rightInput;
    MultichannelBuffer rightOutput;
};

} // namespace halvox::velk
