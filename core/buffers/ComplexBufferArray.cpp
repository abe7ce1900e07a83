/*
 * Keeps the spectra of all channels in one zeroed block and hands out one span per channel. These
 * spans do not own their bins, so the array frees the block itself; a span that does own its data
 * frees it when destroyed or assigned over.
 */
#include "buffers/ComplexBufferArray.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace halvox::velk::fft {

void* alignedAllocZeroed(std::size_t bytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128, and 0
    // bytes still get 64, so a null result means failure.
    const std::size_t rounded = ((bytes + 63) / 64) * 64;
    void* p = std::aligned_alloc(64, rounded == 0 ? 64 : rounded);
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset(p, 0, rounded == 0 ? 64 : rounded);
    return p;
}

void alignedFree(void* p) { std::free(p); }

ComplexBuffer::~ComplexBuffer()
{
    if (owns)
        alignedFree(data);
}

ComplexBuffer::ComplexBuffer(ComplexBuffer&& other) noexcept
    : binCount(std::exchange(other.binCount, 0)), data(std::exchange(other.data, nullptr)), owns(std::exchange(other.owns, false))
{
}

ComplexBuffer& ComplexBuffer::operator=(ComplexBuffer&& other) noexcept
{
    if (this != &other) {
        if (owns)
            alignedFree(data);
        binCount = std::exchange(other.binCount, 0);
        data = std::exchange(other.data, nullptr);
        // The source gives up ownership along with the pointer, so the data is freed once.
        owns = std::exchange(other.owns, false);
    }
    return *this;
}

ComplexBufferArray::ComplexBufferArray(std::uint64_t channelCount, std::uint64_t n)
{
    const std::uint64_t bins = n + 1;
    blockData = static_cast<Complex*>(alignedAllocZeroed(channelCount * bins * sizeof(Complex)));
    buffers.reserve(channelCount);
    for (std::uint64_t c = 0; c < channelCount; ++c)
        buffers.emplace_back(bins, blockData + c * bins, false);
}

ComplexBufferArray::~ComplexBufferArray()
{
    buffers.clear(); // frees spans that own their data
    alignedFree(blockData);
}

} // namespace halvox::velk::fft
