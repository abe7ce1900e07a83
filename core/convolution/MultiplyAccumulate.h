#pragma once

#include <cstdint>

namespace halvox::velk {

// The multiply-accumulate works on spectra stored split: blocks of eight bins, first their
// eight real parts, then their eight imaginary parts (16 floats, 64 bytes). Against
// interleaved bins this spares every shuffle, so the kernel is bound by memory, not by ports.
constexpr std::uint64_t splitBlockBins = 8;
constexpr std::uint64_t splitBlockFloats = 2 * splitBlockBins;

// acc[k] += x[k] * h[k] for every bin k of `blocks` split blocks:
// re = xr*hr - xi*hi, im = xi*hr + xr*hi, then added to the accumulator. Any alignment.
// Neither kernel uses fused multiply-add, so both give the same bits.
using MultiplyAccumulateKernel = void (*)(float* acc, const float* x, const float* h, std::uint64_t blocks);

// 128-bit, four bins per step.
void multiplyAccumulateSse(float* acc, const float* x, const float* h, std::uint64_t blocks);

// 256-bit, eight bins per step; call only when the processor probe found AVX usable.
void multiplyAccumulateAvx(float* acc, const float* x, const float* h, std::uint64_t blocks);

// The AVX kernel on AMD processors with usable AVX, the SSE kernel everywhere else.
MultiplyAccumulateKernel chooseMultiplyAccumulate(int vendor, bool avxUsable);

// The kernel for this processor, chosen on first use and kept for the process.
MultiplyAccumulateKernel selectedMultiplyAccumulate();

} // namespace halvox::velk
