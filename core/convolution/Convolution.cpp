#include "convolution/Convolution.h"

#include "convolution/MultiplyAccumulate.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace halvox::velk {

namespace {

std::uint64_t checkedBlockSize(std::uint64_t blockSize)
{
    if (blockSize == 0)
        throw std::invalid_argument("convolution block size must be at least 1");
    return blockSize;
}

std::uint64_t checkedDivisor(int divisor)
{
    if (divisor < 1)
        throw std::invalid_argument("convolution bin-limit divisor must be at least 1");
    return static_cast<std::uint64_t>(divisor);
}

inline float* splitBin(float* split, std::uint64_t k)
{
    return split + (k / splitBlockBins) * splitBlockFloats + k % splitBlockBins;
}

inline const float* splitBin(const float* split, std::uint64_t k)
{
    return split + (k / splitBlockBins) * splitBlockFloats + k % splitBlockBins;
}

} // namespace

Convolution::Convolution(double sampleRate, std::uint64_t blockSize, std::uint64_t partitions, int binLimitDivisor)
    : blockSize(checkedBlockSize(blockSize)),
      partitions(std::max<std::uint64_t>(partitions, 1)),
      binLimit(blockSize / checkedDivisor(binLimitDivisor)),
      scale(1.0f / static_cast<float>(2 * blockSize)),
      gain(static_cast<std::int64_t>(sampleRate) % 48000 == 0 ? 0.91875f : 1.0f),
      blocks((binLimit + 1 + splitBlockBins - 1) / splitBlockBins),
      stride(blocks * splitBlockFloats),
      delayLine(this->partitions * stride),
      filter(this->partitions * stride),
      accumulator(stride),
      spectrum(blockSize + 1),
      staging(2 * blockSize),
      window(2 * blockSize),
      result(2 * blockSize),
      // Two transforms per block on the audio thread: worth measuring once per length.
      fft(blockSize, fft::Planning::Measure)
{
}

void Convolution::toSplit(const fft::Complex* full, float* split) const
{
    // Whole blocks in fixed-size loops the compiler turns into shuffles, then the rest.
    const std::uint64_t wholeBlocks = binLimit / splitBlockBins;
    const auto* interleaved = reinterpret_cast<const float*>(full);
    for (std::uint64_t b = 0; b < wholeBlocks; ++b) {
        const float* src = interleaved + b * splitBlockFloats;
        float* dst = split + b * splitBlockFloats;
        for (std::uint64_t j = 0; j < splitBlockBins; ++j) {
            dst[j] = src[2 * j];
            dst[splitBlockBins + j] = src[2 * j + 1];
        }
    }
    for (std::uint64_t k = wholeBlocks * splitBlockBins; k < binLimit; ++k) {
        float* bin = splitBin(split, k);
        bin[0] = full[k].real();
        bin[splitBlockBins] = full[k].imag();
    }
    float* nyquist = splitBin(split, binLimit);
    nyquist[0] = full[blockSize].real();
    nyquist[splitBlockBins] = full[blockSize].imag();
}

void Convolution::fromSplit(const float* split, fft::Complex* full) const
{
    const std::uint64_t wholeBlocks = binLimit / splitBlockBins;
    auto* interleaved = reinterpret_cast<float*>(full);
    for (std::uint64_t b = 0; b < wholeBlocks; ++b) {
        const float* src = split + b * splitBlockFloats;
        float* dst = interleaved + b * splitBlockFloats;
        for (std::uint64_t j = 0; j < splitBlockBins; ++j) {
            dst[2 * j] = src[j];
            dst[2 * j + 1] = src[splitBlockBins + j];
        }
    }
    for (std::uint64_t k = wholeBlocks * splitBlockBins; k < binLimit; ++k) {
        const float* bin = splitBin(split, k);
        full[k] = {bin[0], bin[splitBlockBins]};
    }
    std::fill(full + binLimit, full + blockSize, fft::Complex(0.0f, 0.0f));
    const float* nyquist = splitBin(split, binLimit);
    full[blockSize] = {nyquist[0], nyquist[splitBlockBins]};
}

void Convolution::process(ChannelView channel) { process(channel, channel); }

void Convolution::process(ChannelView in, ChannelView out)
{
    const std::uint64_t B = blockSize;
    // Input and output lengths are independent: a short output view must not cut the
    // input block, or the convolution history would lose samples.
    const std::uint64_t inCount = std::min(B, in.empty() ? std::uint64_t{0} : in.frames);
    const std::uint64_t outCount = std::min(B, out.empty() ? std::uint64_t{0} : out.frames);

    // Slide the input window by one block. The input is read before out is written, so the
    // two views may be the same memory.
    float* w = window.data();
    std::memmove(w, w + B, B * sizeof(float));
    if (inCount > 0)
        std::memcpy(w + B, in.data, inCount * sizeof(float));
    std::fill(w + B + inCount, w + 2 * B, 0.0f);

    fft.forward(w, spectrum.data());
    toSplit(spectrum.data(), delaySpectrum(ringIndex));
    ringIndex = (ringIndex + 1) % partitions;

    // The oldest spectrum meets H[0] (the last partition), the newest H[P - 1] (the first).
    static const MultiplyAccumulateKernel multiplyAccumulate = selectedMultiplyAccumulate();
    float* acc = accumulator.data();
    std::memset(acc, 0, stride * sizeof(float));
    const std::uint64_t firstRun = partitions - ringIndex;
    for (std::uint64_t i = 0; i < firstRun; ++i)
        multiplyAccumulate(acc, delaySpectrum(ringIndex + i), filterSpectrum(i), blocks);
    for (std::uint64_t i = firstRun; i < partitions; ++i)
        multiplyAccumulate(acc, delaySpectrum(i - firstRun), filterSpectrum(i), blocks);

    // The spectrum is rebuilt every block, so the backward transform may consume it.
    fromSplit(acc, spectrum.data());
    fft.backwardDestroyingInput(spectrum.data(), result.data());

    // The first half holds the circular wrap-around and is dropped.
    const float* r = result.data() + B;
    for (std::uint64_t i = 0; i < outCount; ++i)
        out.data[i] = r[i] * scale;
}

void Convolution::setImpulseResponse(ChannelView response) { setImpulseResponse(response, 0, partitions); }

void Convolution::setImpulseResponse(ChannelView response, std::uint64_t firstPartition, std::uint64_t endPartition)
{
    const std::uint64_t B = blockSize;
    const std::uint64_t length = response.empty() ? 0 : response.frames;
    const std::uint64_t end = std::min(endPartition, partitions);
    float* s = staging.data(); // the second half stays zero
    for (std::uint64_t i = firstPartition; i < end; ++i) {
        // A response shorter than P x B counts as zero beyond its end.
        const std::uint64_t start = i * B;
        const std::uint64_t count = start < length ? std::min(B, length - start) : 0;
        if (count > 0)
            std::memcpy(s, response.data + start, count * sizeof(float));
        std::fill(s + count, s + B, 0.0f);

        fft.forward(s, spectrum.data());
        toSplit(spectrum.data(), filterSpectrum(partitions - 1 - i));
    }
}

} // namespace halvox::velk
