/*
 * Owns one aligned block of memory. Copying is ruled out, and a move hands the pointer over and
 * leaves the source null with a count of 0, so two arrays never free the same block. Elements are
 * reached without a range check.
 */
#pragma once

#include "buffers/ComplexBufferArray.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace halvox::velk::fft {

// A fixed-size, zeroed, 64-byte-aligned array of trivially copyable values. Allocates only
// when constructed, so it can back the buffers that the audio thread reuses block after block.
template <typename T>
class AlignedArray {
    // Elements begin as zeroed bytes with no constructor run, and zero() overwrites them with
    // memset.
    static_assert(std::is_trivially_copyable_v<T>, "AlignedArray holds plain values only");

public:
    AlignedArray() = default;
    explicit AlignedArray(std::size_t count)
        : values(static_cast<T*>(alignedAllocZeroed(count * sizeof(T)))), count(count)
    {
    }
    ~AlignedArray() { alignedFree(values); }

    AlignedArray(const AlignedArray&) = delete;
    AlignedArray& operator=(const AlignedArray&) = delete;
    AlignedArray(AlignedArray&& other) noexcept
        : values(std::exchange(other.values, nullptr)), count(std::exchange(other.count, 0))
    {
    }
    AlignedArray& operator=(AlignedArray&& other) noexcept
    {
        // Without this check, moving an array onto itself would free the block it is about to
        // keep.
        if (this != &other) {
            alignedFree(values);
            values = std::exchange(other.values, nullptr);
            count = std::exchange(other.count, 0);
        }
        return *this;
    }

    T* data() { return values; }
    const T* data() const { return values; }
    std::size_t size() const { return count; }
    T& operator[](std::size_t i) { return values[i]; }
    const T& operator[](std::size_t i) const { return values[i]; }

    void zero()
    {
        // An empty array may hold a null pointer, which memset must not be given even for zero
        // bytes.
        if (count > 0)
            std::memset(static_cast<void*>(values), 0, count * sizeof(T));
    }

private:
    T* values = nullptr;
    std::size_t count = 0;
};

} // namespace halvox::velk::fft
