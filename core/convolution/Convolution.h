#pragma once

#include "convolution/IConvolution.h"
#include "engine/Processors.h"
#include "fft/AlignedArray.h"
#include "fft/RealFft.h"

#include <cstdint>

namespace halvox::velk {

// Uniformly partitioned overlap-save convolution with transforms of length 2B and a
// frequency-domain delay line of P input spectra.
//
// The delay line and the filter hold only the bins the filter can make non-zero: bins
// 0 ... L - 1 and bin B, where L = B / c is the bin limit. At c = 1 that is every bin; at
// upsampled rates the zeroed band is neither stored nor multiplied, which halves or quarters
// the work without changing the output. They are stored in the multiply-accumulate's split
// blocks (MultiplyAccumulate.h), one spectrum after the other on 64-byte boundaries, the
// filter in reverse partition order, so the kernel walks both arrays front to back.
class Convolution : public IConvolution, public IChannelProcessor {
public:
    Convolution(double sampleRate, std::uint64_t blockSize, std::uint64_t partitions, int binLimitDivisor);

    void process(ChannelView channel) override;
    void process(ChannelView in, ChannelView out) override;
    void setImpulseResponse(ChannelView response) override;
    void setImpulseResponse(ChannelView response, std::uint64_t firstPartition, std::uint64_t endPartition) override;
    float getGain() const override { return gain; }

    std::uint64_t getBlockSize() const { return blockSize; }
    std::uint64_t getNumPartitions() const { return partitions; }
    std::uint64_t getBinLimit() const { return binLimit; }

private:
    float* delaySpectrum(std::uint64_t index) { return delayLine.data() + index * stride; }
    float* filterSpectrum(std::uint64_t index) { return filter.data() + index * stride; }
    // The stored bins of a full spectrum of B + 1 interleaved bins, into split blocks.
    void toSplit(const fft::Complex* full, float* split) const;
    // And back: the stored bins into a full spectrum, the band that is not stored zero.
    void fromSplit(const float* split, fft::Complex* full) const;

    std::uint64_t blockSize;
    std::uint64_t partitions;
    std::uint64_t binLimit;
    float scale;
    float gain;
    std::uint64_t ringIndex = 0;

    std::uint64_t blocks; // split blocks of one stored spectrum (L + 1 bins, rounded up)
    std::uint64_t stride; // floats per stored spectrum

    fft::AlignedArray<float> delayLine;       // P spectra
    fft::AlignedArray<float> filter;          // P spectra, last partition first
    fft::AlignedArray<float> accumulator;     // one spectrum
    fft::AlignedArray<fft::Complex> spectrum; // B + 1 interleaved bins, the transforms' side
    fft::AlignedArray<float> staging;         // 2B
    fft::AlignedArray<float> window;          // 2B
    fft::AlignedArray<float> result;          // 2B
    fft::RealFft fft;
};

} // namespace halvox::velk
