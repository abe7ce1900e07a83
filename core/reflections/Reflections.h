#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"
#include "parameters/IParameterSet.h"
#include "reflections/IReflectionMechanic.h"
#include "reflections/ReflectionList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

class IGenericBiquadFilter;
class IGenericBiquadFilterFactory;

// Early reflections of the Ambisonic and loudspeaker outputs: every reflection is a delayed,
// filtered copy of the source placed by a spatializer of its own.
class IReflections {
public:
    virtual ~IReflections() = default;
    // Adds this block's reflections of the mono input into the output.
    virtual void process(ChannelView input, MultichannelBuffer& output, const ISpatialParameterSetView& view) = 0;
};

// One filter branch: the filtered source with enough history for the longest delay.
struct ReflectionPath {
    ReflectionPath(std::uint64_t branch, std::uint64_t blockSize, std::uint64_t maxDelay, double sampleRate,
                   const IGenericBiquadFilterFactory& filters);
    ReflectionPath(ReflectionPath&&) noexcept;
    ~ReflectionPath();

    std::uint64_t branch;
    std::unique_ptr<IGenericBiquadFilter> lowpass;
    std::unique_ptr<IGenericBiquadFilter> highpass;
    MultichannelBuffer work;    // 1 x B
    std::vector<float> ring;    // maxDelay + B
    std::uint64_t writePosition = 0;
    MultichannelBuffer ordered; // the ring oldest first: its last B samples are this block
};

class Reflections : public IReflections {
public:
    Reflections(std::uint64_t blockSize, double sampleRate, const IOutputFormat& format, float levelFactor,
                std::unique_ptr<IReflectionMechanic> mechanic, const ISpatializerFactory& spatializers,
                const IGenericBiquadFilterFactory& filters, std::uint64_t delayOffset);
    ~Reflections() override;

    void process(ChannelView input, MultichannelBuffer& output, const ISpatialParameterSetView& view) override;

private:
    void feed(ReflectionPath& path, ChannelView input, float lowpass, float highpass);
    ChannelView delayed(const ReflectionPath& path, std::int32_t delay) const;

    float levelFactor;
    std::uint64_t delayOffset;
    std::unique_ptr<IReflectionMechanic> mechanic;
    std::uint64_t maxDelay;
    ReflectionList list;
    std::vector<ReflectionPath> paths;
    std::vector<std::unique_ptr<ISpatializer>> spatializers;
    std::uint64_t blockSize;
};

// Builds the reflections for an output kind, or leaves `out` empty when the snapshot has
// them off or the room is "Direct Signal".
void createReflections(std::unique_ptr<IReflections>& out, std::uint64_t blockSize, double sampleRate,
                       float levelFactor, std::uint64_t delayOffset, const IParameterSet::IReloadParameterSet& snapshot,
                       const ISpatializerFactory& spatializers);

} // namespace halvox::velk
