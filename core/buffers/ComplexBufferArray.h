#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace halvox::velk::fft {

// Interleaved single-precision complex bins, real part first.
using Complex = std::complex<float>;

// One channel's spectrum: N + 1 bins of a real transform of length 2N.
struct ComplexBuffer {
    std::uint64_t binCount = 0;
    Complex* data = nullptr;
    bool owns = false;

    ComplexBuffer() = default;
    ComplexBuffer(std::uint64_t bins, Complex* d, bool own) : binCount(bins), data(d), owns(own) {}
    ~ComplexBuffer();
    ComplexBuffer(const ComplexBuffer&) = delete;
    ComplexBuffer& operator=(const ComplexBuffer&) = delete;
    ComplexBuffer(ComplexBuffer&& other) noexcept;
    ComplexBuffer& operator=(ComplexBuffer&& other) noexcept;
};

// 64-byte-aligned zeroed allocation and its matching free; the FFT layer uses the same pair.
void* alignedAllocZeroed(std::size_t bytes);
void alignedFree(void* p);

// Per-channel spectra in one 64-byte-aligned block; channel c starts c * (N + 1) bins in.
class ComplexBufferArray {
public:
    ComplexBufferArray(std::uint64_t channelCount, std::uint64_t n);
    ~ComplexBufferArray();
    ComplexBufferArray(const ComplexBufferArray&) = delete;
    ComplexBufferArray& operator=(const ComplexBufferArray&) = delete;

    std::vector<ComplexBuffer>& spans() { return buffers; }
    const std::vector<ComplexBuffer>& spans() const { return buffers; }
    ComplexBuffer& operator[](std::size_t channel) { return buffers[channel]; }
    const ComplexBuffer& operator[](std::size_t channel) const { return buffers[channel]; }
    std::size_t size() const { return buffers.size(); }
    const void* block() const { return blockData; }

private:
    Complex* blockData = nullptr;
    std::vector<ComplexBuffer> buffers;
};

} // namespace halvox::velk::fft
