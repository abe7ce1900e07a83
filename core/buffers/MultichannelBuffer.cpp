/*
 * Holds float samples per channel behind a table of channel pointers, in one of two states. An
 * owned buffer keeps samples and pointers in its own vectors, while a borrowed one points at the
 * host's table and frees nothing. Samples are reached through the channels pointer, so code that
 * replaces the storage must set it again together with the counts.
 */
#include "buffers/MultichannelBuffer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace halvox::velk {

MultichannelBuffer::MultichannelBuffer(std::uint64_t c, std::uint64_t f) { allocate(c, f); }

MultichannelBuffer::~MultichannelBuffer() { releaseStorage(); }

MultichannelBuffer::MultichannelBuffer(MultichannelBuffer&& other) noexcept { *this = std::move(other); }

MultichannelBuffer& MultichannelBuffer::operator=(MultichannelBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    channelCount = std::exchange(other.channelCount, 0);
    frameCount = std::exchange(other.frameCount, 0);
    sampleStorage = std::move(other.sampleStorage);
    channelPointerStorage = std::move(other.channelPointerStorage);
    borrowed = std::exchange(other.borrowed, false);
    // Moving a vector hands over its heap block, so the moved channel pointers still point into
    // the moved samples. A borrowed buffer has no table of its own and takes over the pointer to
    // the host's.
    channels = borrowed ? other.channels : (channelPointerStorage.empty() ? nullptr : channelPointerStorage.data());
    other.channels = nullptr;
    other.sampleStorage.clear();
    other.channelPointerStorage.clear();
    return *this;
}

MultichannelBuffer MultichannelBuffer::borrow(float* const* hostChannels, std::uint64_t c, std::uint64_t f)
{
    MultichannelBuffer b;
    b.channelCount = c;
    b.frameCount = f;
    // The pointer table is not copied, so it and the samples must outlive this buffer and any
    // buffer it is moved into.
    b.channels = hostChannels;
    b.borrowed = true;
    return b;
}

void MultichannelBuffer::allocate(std::uint64_t c, std::uint64_t f)
{
    // Both vectors are complete before a member changes, so a failed allocation leaves the old
    // buffer as it was.
    std::vector<float> samples(c * f, 0.0f);
    std::vector<float*> pointers(c, nullptr);
    // For 2 channels of 3 frames the pointers are at samples 0 and 3; without frames they stay
    // null.
    if (f > 0)
        for (std::uint64_t ch = 0; ch < c; ++ch)
            pointers[ch] = samples.data() + ch * f;
    sampleStorage = std::move(samples);
    channelPointerStorage = std::move(pointers);
    channels = channelPointerStorage.empty() ? nullptr : channelPointerStorage.data();
    channelCount = c;
    frameCount = f;
    borrowed = false;
}

void MultichannelBuffer::setSize(std::uint64_t c, std::uint64_t f)
{
    if (borrowed)
        throw std::runtime_error("setSize can be used only for internally allocated memory");
    allocate(c, f);
}

void MultichannelBuffer::add(const MultichannelBuffer& other)
{
    // Only the overlap is summed; further channels and frames of this buffer keep their values.
    const auto c = std::min(channelCount, other.channelCount);
    const auto f = std::min(frameCount, other.frameCount);
    if (f == 0)
        return;
    for (std::uint64_t ch = 0; ch < c; ++ch) {
        float* dst = channels[ch];
        const float* src = other.channels[ch];
        for (std::uint64_t i = 0; i < f; ++i)
            dst[i] += src[i];
    }
}

void MultichannelBuffer::clear()
{
    if (frameCount == 0 || channels == nullptr)
        return;
    // On a borrowed buffer this zeroes the host's own samples.
    for (std::uint64_t ch = 0; ch < channelCount; ++ch)
        std::fill(channels[ch], channels[ch] + frameCount, 0.0f);
}

void MultichannelBuffer::releaseStorage()
{
    if (borrowed)
        return;
    sampleStorage.clear();
    sampleStorage.shrink_to_fit();
    channelPointerStorage.clear();
    channelPointerStorage.shrink_to_fit();
    // What is left is an empty buffer, not counts that point at freed memory.
    channels = nullptr;
    channelCount = 0;
    frameCount = 0;
}

ChannelView MultichannelBuffer::getChannelView(std::uint64_t channel) const
{
    if (channel < channelCount && frameCount != 0 && channels != nullptr)
        return {channels[channel], frameCount};
    return {};
}

} // namespace halvox::velk
