#include "reverb/ReverbConvolution.h"

#include <stdexcept>

namespace halvox::velk {

ReverbConvolution::ReverbConvolution(std::unique_ptr<IReverbFilter> f,
                                     std::vector<std::unique_ptr<IConvolution>> c, std::uint64_t blockSize,
                                     float roomSize)
    : filter(std::move(f)), convolutions(std::move(c)), response(2, (filter->getNumPartitions() + 1) * blockSize)
{
    if (convolutions.size() != 2)
        throw std::invalid_argument("a reverb needs one convolution per response channel");
    update(roomSize);
}

void ReverbConvolution::update(float roomSize)
{
    filter->updateResponse(response, roomSize);
    if (!filter->hasChanged())
        return;
    for (std::uint64_t i = 0; i < 2; ++i)
        convolutions[i]->setImpulseResponse(response.getChannelView(i));
}

void ReverbConvolution::process(ChannelView input, const MultichannelBuffer& out)
{
    for (std::uint64_t i = 0; i < 2; ++i)
        convolutions[i]->process(input, out.getChannelView(i));
}

float ReverbConvolution::getGain() const { return convolutions[0]->getGain(); }

} // namespace halvox::velk
