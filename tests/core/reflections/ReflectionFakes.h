/*
 * Test doubles and helpers for code that renders reflections. The helpers build real reflection
 * mechanics and work out the list a test should expect, while the fakes stand in for filters and
 * spatializers and record how they were used. The factories hand ownership of each object to the
 * caller but keep logs or raw pointers for the test to inspect. Because of these links, a factory
 * has to outlive its logging filters, and a recorded spatializer may be read only while its owner
 * keeps it.
 */
#pragma once

#include "engine/Processors.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "reflections/ReflectionMechanicFactory.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace halvox::velk::stub {

// The real mechanic of a room type, fixed pattern or image sources.
inline std::unique_ptr<IReflectionMechanic> mechanicFor(float fs, VirtualAcoustics::Type type, bool realtime)
{
    std::unique_ptr<IReflectionMechanic> m;
    if (realtime)
        ReflectionMechanicFactory().createRealtimeReflectionMechanic(m, fs, type);
    else
        ReflectionMechanicFactory().createReflectionMechanic(m, fs, type);
    return m;
}

// The list a renderer with this limit sees after one update.
inline ReflectionList expectedList(float fs, VirtualAcoustics::Type type, bool realtime,
                                   const ISpatialParameterSetView& view, std::int32_t limit)
{
    // A new mechanic is made on each call, so nothing remembered from earlier updates enters the
    // result. The list is filled by getReflections first, since update works on existing entries.
    auto m = mechanicFor(fs, type, realtime);
    ReflectionList list;
    m->getReflections(list);
    m->update(list, view, limit);
    return list;
}

// A filter that passes its input through and remembers what it was set to.
struct PassFilter : IGenericBiquadFilter {
    // A null log is allowed and means that frequencies are not recorded.
    explicit PassFilter(std::vector<float>* log) : frequencies(log) {}
    void process(ChannelView channel) override { process(channel, channel); }
    void setFrequency(float hz) override
    {
        if (frequencies)
            frequencies->push_back(hz);
    }
    void setQ(float) override {}
    void setGain(float) override {}
    void setInputGain(float) override {}
    void process(ChannelView input, ChannelView output) override
    {
        // Copies as many frames as both views have; an empty view counts as 0 frames.
        const std::uint64_t n = std::min(input.empty() ? 0 : input.frames, output.empty() ? 0 : output.frames);
        // In-place calls arrive with equal pointers and already hold their result.
        if (input.data != output.data)
            std::copy(input.data, input.data + n, output.data);
    }
    void reset() override { ++resets; }

    // Not owned; it points into a deque of the factory that made the filter.
    std::vector<float>* frequencies;
    int resets = 0;
};

// Hands out pass filters; low-passes log their frequencies into `lowpass`, high-passes into `highpass`.
struct PassFilterFactory : IGenericBiquadFilterFactory {
    // A deque keeps its elements in place when one is added at the end, so the pointers held by
    // earlier filters stay valid; a vector could move them. The position of a log is the creation
    // order within its kind. The members are mutable because the create methods are const.
    mutable std::deque<std::vector<float>> lowpass, highpass;
    // Filled by createSmoothLowpass alone, with the frequency requested at creation.
    mutable std::vector<float> createdLowpass;

    void make(std::unique_ptr<IGenericBiquadFilter>& out, std::deque<std::vector<float>>& logs) const
    {
        logs.emplace_back();
        out = std::make_unique<PassFilter>(&logs.back());
    }
    void createSmoothLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double, float f, float, float) const override
    {
        createdLowpass.push_back(f);
        make(out, lowpass);
    }
    void createSmoothHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double, float, float, float) const override
    {
        make(out, highpass);
    }
    void createLowpass(std::unique_ptr<IGenericBiquadFilter>& out, double, float, float, float) const override
    {
        make(out, lowpass);
    }
    void createHighpass(std::unique_ptr<IGenericBiquadFilter>& out, double, float, float, float) const override
    {
        make(out, highpass);
    }
    void createLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double, float, float, float) const override
    {
        // Shelf filters get no log, so they leave the low-pass and high-pass indices undisturbed.
        out = std::make_unique<PassFilter>(nullptr);
    }
    void createSlopedHighShelf(std::unique_ptr<IGenericBiquadFilter>& out, double, float, float, float) const override
    {
        out = std::make_unique<PassFilter>(nullptr);
    }
    void createSlopedLowShelf(std::unique_ptr<IGenericBiquadFilter>& out, double, float, float, float) const override
    {
        out = std::make_unique<PassFilter>(nullptr);
    }
};

// Spatializer number i adds gain x input into output channel i (or channel 0 when `mono`).
struct FakeSpatializer : ISpatializer {
    FakeSpatializer(std::uint64_t channel) : channel(channel) {}
    void setPosition(const SpatializerDirection& d, float g, float l) override
    {
        direction = d;
        gain = g;
        lfe = l;
    }
    void process(ChannelView input, MultichannelBuffer& output) override
    {
        // Counted before the early return, so calls with empty input or a channel out of range are
        // included.
        ++calls;
        lastInputFrames = input.frames;
        if (input.empty() || channel >= output.getNumChannels())
            return;
        const std::uint64_t n = std::min(input.frames, output.getNumFrames());
        float* out = output.getChannel(channel);
        for (std::uint64_t i = 0; i < n; ++i)
            out[i] += gain * input[i];
    }

    std::uint64_t channel;
    SpatializerDirection direction;
    // Both stay at -1 until setPosition is called; processing before that would subtract the
    // input.
    float gain = -1.0f, lfe = -1.0f;
    int calls = 0;
    std::uint64_t lastInputFrames = 0;
};

struct FakeSpatializerFactory : ISpatializerFactory {
    explicit FakeSpatializerFactory(bool mono = false) : mono(mono) {}
    void create(std::unique_ptr<ISpatializer>& out, std::uint64_t blockSize, double, const IOutputFormat*) const override
    {
        // The number is taken before the new entry is stored, so the first spatializer writes to
        // channel 0, the second to channel 1. With `mono` they share channel 0 and their outputs
        // add up.
        auto s = std::make_unique<FakeSpatializer>(mono ? 0 : made.size());
        // Kept for inspection only; ownership moves to `out` below.
        made.push_back(s.get());
        blockSizes.push_back(blockSize);
        out = std::move(s);
    }
    bool mono;
    mutable std::vector<FakeSpatializer*> made;
    mutable std::vector<std::uint64_t> blockSizes;
};

} // namespace halvox::velk::stub
