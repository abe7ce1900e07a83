#pragma once

#include "convolution/IConvolution.h"

namespace halvox::velk {

class ConvolutionFactory : public IConvolutionFactory {
public:
    void create(std::unique_ptr<IConvolution>& out, double sampleRate, std::uint64_t blockSize,
                std::uint64_t partitions, int binLimitDivisor) const override;
};

} // namespace halvox::velk
