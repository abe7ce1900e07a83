#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvox::velk {

// One channel of a buffer: a pointer and a frame count. Owns nothing.
struct ChannelView {
    float* data = nullptr;
    std::uint64_t frames = 0;

    bool empty() const { return data == nullptr || frames == 0; }
    float& operator[](std::size_t i) const { return data[i]; }
    float* begin() const { return data; }
    float* end() const { return data + frames; }
};

// The block of float audio that processors read and write. It either owns one zeroed
// contiguous block (channel c at c * frames) or borrows the host's channel pointers.
class MultichannelBuffer {
public:
    MultichannelBuffer() = default;
    MultichannelBuffer(std::uint64_t channelCount, std::uint64_t frameCount);
    ~MultichannelBuffer();

    MultichannelBuffer(const MultichannelBuffer&) = delete;
    MultichannelBuffer& operator=(const MultichannelBuffer&) = delete;
    MultichannelBuffer(MultichannelBuffer&& other) noexcept;
    MultichannelBuffer& operator=(MultichannelBuffer&& other) noexcept;

    // A view of memory the buffer does not own; it is never freed and cannot be resized.
    static MultichannelBuffer borrow(float* const* hostChannels, std::uint64_t channelCount, std::uint64_t frameCount);

    // Reallocates an owning buffer to a zeroed one of the new size; old samples are dropped.
    // Throws std::runtime_error for a borrowing buffer and leaves it unchanged.
    void setSize(std::uint64_t channelCount, std::uint64_t frameCount);

    // this[c][i] += other[c][i] over the common channels and frames.
    void add(const MultichannelBuffer& other);

    // Frees owned storage and leaves an empty buffer (0 channels, 0 frames); a borrowing
    // buffer frees nothing.
    void releaseStorage();

    ChannelView getChannelView(std::uint64_t channel) const;

    std::uint64_t getNumChannels() const { return channelCount; }
    std::uint64_t getNumFrames() const { return frameCount; }
    float* const* getChannels() const { return channels; }
    float* getChannel(std::uint64_t channel) const { return channels[channel]; }
    bool isBorrowed() const { return borrowed; }

    // Sets every sample of every channel to zero.
    void clear();

private:
    void allocate(std::uint64_t channelCount, std::uint64_t frameCount);

    std::uint64_t channelCount = 0;
    std::uint64_t frameCount = 0;
    std::vector<float> sampleStorage;
    std::vector<float*> channelPointerStorage;
    float* const* channels = nullptr;
    bool borrowed = false;
};

} // namespace halvox::velk
