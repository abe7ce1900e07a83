#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <boost/circular_buffer.hpp>

#include <cstdint>
#include <vector>

namespace halvox {

// Produces the processed signal in place.
class IBlockRenderer {
public:
    virtual ~IBlockRenderer() = default;
    virtual void renderBlock(juce::AudioBuffer<float>& buffer) = 0;
};

// Keeps a dry copy of every input channel delayed by the engine latency B and mixes it
// with the processed signal on a 50 ms linear ramp when bypass switches. Output-only
// channels have no dry signal: whatever the host left in them is never played back, so
// they fade to silence in bypass.
class BypassCrossfader {
public:
    struct HostTraits {
        bool logic = false;          // a one-channel buffer passes untouched
        bool copiesMonoInput = false; // Logic, Cubase or Nuendo: mono input goes to both channels
    };

    // Host traits come from the host detection; tests pass their own.
    void prepare(double sampleRate, int samplesPerBlock, int inputs, int outputs, int blockSizeB);
    void prepare(double sampleRate, int samplesPerBlock, int inputs, int outputs, int blockSizeB, HostTraits host);
    // Drops the delay lines.
    void release();
    // Whether the last prepare made its delay lines (false after release or a failed prepare).
    bool isPrepared() const { return prepared; }
    // Audio thread; allocates nothing. A host block longer than the prepared one is taken
    // in pieces of the prepared length, so the dry lines always hold what the mix reads.
    void process(juce::AudioBuffer<float>& buffer, bool bypass, IBlockRenderer& renderer);

    float getPosition() const { return position; }
    bool copiesChannel() const { return channelCopy; }

private:
    void processPiece(juce::AudioBuffer<float>& buffer, bool bypass, IBlockRenderer& renderer);

    std::vector<boost::circular_buffer<float>> lines;
    const std::int64_t fadeLengthMs = 50;
    float position = 1.0f;
    float step = 1.0f;
    int preparedBlockSize = 0; // at least 1 once prepared, so that the dry delay is B
    bool channelCopy = false;
    bool hostIsLogic = false;
    bool prepared = false;
};

} // namespace halvox
