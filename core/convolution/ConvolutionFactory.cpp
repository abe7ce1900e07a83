#include "convolution/ConvolutionFactory.h"

#include "convolution/Convolution.h"

namespace halvox::velk {

void ConvolutionFactory::create(std::unique_ptr<IConvolution>& out, double sampleRate, std::uint64_t blockSize,
                                std::uint64_t partitions, int binLimitDivisor) const
{
    out = std::make_unique<Convolution>(sampleRate, blockSize, partitions, binLimitDivisor);
}

} // namespace halvox::velk
