#pragma once

#include "buffers/MultichannelBuffer.h"
#include "convolution/IConvolution.h"
#include "reverb/IReverbFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// The two convolutions of a reverb with the filter that keeps their room response in step
// with the room size. The response of the starting room size is transformed here, where the
// engine is built, so the first audio block only convolves.
class ReverbConvolution {
public:
    // Takes two convolutions of the filter's partition count at block size B.
    ReverbConvolution(std::unique_ptr<IReverbFilter> filter, std::vector<std::unique_ptr<IConvolution>> convolutions,
                      std::uint64_t blockSize, float roomSize);

    // At the start of every block: a new room size reloads both convolutions.
    void update(float roomSize);
    // Convolves B samples of the mono input into channels 0 and 1 of out.
    void process(ChannelView input, const MultichannelBuffer& out);
    // The convolutions' level correction, which the owner applies.
    float getGain() const;

    const IReverbFilter& getFilter() const { return *filter; }

private:
    std::unique_ptr<IReverbFilter> filter;
    std::vector<std::unique_ptr<IConvolution>> convolutions;
    MultichannelBuffer response; // 2 x (P + 1) x B
};

} // namespace halvox::velk
