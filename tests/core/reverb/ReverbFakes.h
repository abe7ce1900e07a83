#pragma once

// Stand-ins for the reverb's data file and its filter, so that lengths, gains and levels can
// be checked against known responses.

#include "buffers/MultichannelBuffer.h"
#include "data/FileReader.h"
#include "reverb/IReverbFilter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvox::velk::testing {

// Hands back the samples of a generator and remembers what it was asked for.
class FakeFileReader : public IFileReader {
public:
    // Sample i of the interleaved entry; frame j is samples 2j (left) and 2j + 1 (right).
    std::function<float(std::uint64_t)> sample = [](std::uint64_t i) { return static_cast<float>(i + 1); };

    std::vector<float>& read(std::vector<float>& out, const std::string& p, std::uint64_t c, int n,
                             int e) const override
    {
        path = p;
        count = c;
        numEntries = n;
        entry = e;
        out.assign(c, 0.0f);
        for (std::uint64_t i = 0; i < c; ++i)
            out[i] = sample(i);
        return out;
    }

    mutable std::string path;
    mutable std::uint64_t count = 0;
    mutable int numEntries = 0;
    mutable int entry = -1;
};

// A reverb filter with a fixed stereo response; it reports a change whenever the room size
// differs from the last one, as the real filter does.
class FixedReverbFilter : public IReverbFilter {
public:
    FixedReverbFilter(std::vector<float> l, std::vector<float> r, std::uint64_t b, std::int32_t factor = 1)
        : left(std::move(l)), right(std::move(r)), blockSize(b), upsampling(factor)
    {
    }

    void updateResponse(MultichannelBuffer& response, float roomSize) override
    {
        changed = roomSize != lastRoomSize;
        lastRoomSize = roomSize;
        if (changed)
            writeResponse(response, roomSize, 0, response.getNumFrames());
    }
    void writeResponse(MultichannelBuffer& response, float roomSize, std::uint64_t first,
                       std::uint64_t end) override
    {
        ++writes;
        writtenFrames += end - first;
        lastRoomSize = roomSize;
        const float g = scaledByRoomSize ? roomSize / 100.0f : 1.0f;
        for (std::uint64_t j = first; j < std::min(end, response.getNumFrames()); ++j) {
            response.getChannel(0)[j] = j < left.size() ? g * left[j] : 0.0f;
            response.getChannel(1)[j] = j < right.size() ? g * right[j] : 0.0f;
        }
    }
    std::uint64_t getNumPartitions() const override
    {
        const auto n = std::max(left.size(), right.size());
        return (n + blockSize - 1) / blockSize;
    }
    std::int32_t getUpsamplingFactor() const override { return upsampling; }
    bool hasChanged() const override { return changed; }

    std::vector<float> left, right;
    std::uint64_t blockSize;
    std::int32_t upsampling;
    bool changed = false;
    float lastRoomSize = -1.0f;
    bool scaledByRoomSize = false; // the response is roomSize / 100 times as loud
    int writes = 0;
    std::uint64_t writtenFrames = 0;
};

} // namespace halvox::velk::testing

#include "convolution/ConvolutionFactory.h"
#include "engine/Processors.h"

#include <memory>

namespace halvox::velk::testing {

// Counts how often the responses of its real convolutions are replaced.
class CountingConvolution : public IConvolution {
public:
    CountingConvolution(std::unique_ptr<IConvolution> inner, int* loads, std::uint64_t& loadedPartitions)
        : inner(std::move(inner)), loads(loads), loadedPartitions(loadedPartitions)
    {
    }
    void process(ChannelView channel) override { inner->process(channel); }
    void process(ChannelView in, ChannelView out) override { inner->process(in, out); }
    void setImpulseResponse(ChannelView response) override
    {
        ++*loads;
        inner->setImpulseResponse(response);
    }
    void setImpulseResponse(ChannelView response, std::uint64_t first, std::uint64_t end) override
    {
        ++*loads;
        loadedPartitions += end - first;
        inner->setImpulseResponse(response, first, end);
    }
    float getGain() const override { return inner->getGain(); }

private:
    std::unique_ptr<IConvolution> inner;
    int* loads;
    std::uint64_t& loadedPartitions;
};

class CountingConvolutionFactory : public IConvolutionFactory {
public:
    void create(std::unique_ptr<IConvolution>& out, double sampleRate, std::uint64_t blockSize,
                std::uint64_t partitions, int divisor) const override
    {
        std::unique_ptr<IConvolution> inner;
        ConvolutionFactory().create(inner, sampleRate, blockSize, partitions, divisor);
        out = std::make_unique<CountingConvolution>(std::move(inner), &loads, loadedPartitions);
    }
    mutable int loads = 0;                       // responses set, whole or a range
    mutable std::uint64_t loadedPartitions = 0;  // partitions of the ranges set
};

// What a spatializer was told and given, block by block.
struct SpatializerLog {
    SpatializerDirection direction;
    float gain = -1.0f;
    float lfeGain = -1.0f;
    std::vector<float> lastInput;
    int blocks = 0;
};

// Records its calls and adds nothing to the output.
class RecordingSpatializer : public ISpatializer {
public:
    explicit RecordingSpatializer(SpatializerLog* log) : log(log) {}
    void setPosition(const SpatializerDirection& d, float gain, float lfeGain) override
    {
        log->direction = d;
        log->gain = gain;
        log->lfeGain = lfeGain;
    }
    void process(ChannelView input, MultichannelBuffer&) override
    {
        log->lastInput.assign(input.begin(), input.end());
        ++log->blocks;
    }

private:
    SpatializerLog* log;
};

class RecordingSpatializerFactory : public ISpatializerFactory {
public:
    void create(std::unique_ptr<ISpatializer>& out, std::uint64_t, double, const IOutputFormat* format) const override
    {
        formats.push_back(format ? format->getFormat() : IOutputFormat::Format{});
        logs.push_back(std::make_unique<SpatializerLog>());
        out = std::make_unique<RecordingSpatializer>(logs.back().get());
    }
    mutable std::vector<std::unique_ptr<SpatializerLog>> logs;
    mutable std::vector<IOutputFormat::Format> formats;
};

} // namespace halvox::velk::testing
