#pragma once

#include "convolution/IConvolution.h"

namespace halvox::velk {

// A uniform convolution where the response is short, else one whose later partitions grow
// (NonUniformConvolution), whichever the partition plan estimates cheaper.
class ConvolutionFactory : public IConvolutionFactory {
public:
    // Uniform: always the uniform convolution, for owners that replace whole responses on the
    // audio thread often (a whole new response costs a convolution with grown partitions more:
    // it transforms the larger partitions and works the frames in flight again at once).
    enum class Partitioning { Growing, Uniform };

    explicit ConvolutionFactory(Partitioning partitioning = Partitioning::Growing) : partitioning(partitioning) {}

    void create(std::unique_ptr<IConvolution>& out, double sampleRate, std::uint64_t blockSize,
                std::uint64_t partitions, int binLimitDivisor) const override;

    // Makes every factory in the process build uniform convolutions only, as before the
    // non-uniform ones existed; for benchmarks that compare the two in one run.
    static void setUniformOnly(bool uniformOnly);
    static bool isUniformOnly();

private:
    Partitioning partitioning;
};

} // namespace halvox::velk
