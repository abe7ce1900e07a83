/*
 * Records the dry input in ring buffers before the renderer overwrites the buffer, then blends
 * both by a position that runs from 1 (processed) to 0 (dry). prepare sizes the lines; process
 * splits long blocks and passes each piece to processPiece. Position and lines persist between
 * blocks, so a fade can span several of them and the dry delay has no gaps.
 */
#include "plugin/BypassCrossfader.h"

#include "plugin/HostType.h"

#include <algorithm>

namespace halvox {

void BypassCrossfader::prepare(double sampleRate, int samplesPerBlock, int inputs, int outputs, int blockSizeB)
{
    const auto host = getPluginHostType();
    HostTraits traits;
    traits.logic = host.isLogic();
    traits.copiesMonoInput = host.isLogic() || host.isCubase() || host.isNuendo();
    prepare(sampleRate, samplesPerBlock, inputs, outputs, blockSizeB, traits);
}

void BypassCrossfader::prepare(double sampleRate, int samplesPerBlock, int inputs, int /*outputs*/, int blockSizeB,
                               HostTraits host)
{
    prepared = false;
    position = 1.0f;
    // A prepared size of 0 would leave no room for the current sample in a line of B.
    preparedBlockSize = std::max(1, samplesPerBlock);
    // Change of position per sample: at 48000 Hz it is 1000 / (50 * 48000) = 1/2400, so a full
    // fade takes 2400 samples.
    step = float(1000.0 / (double(fadeLengthMs) * sampleRate));
    hostIsLogic = host.logic;
    channelCopy = inputs == 1 && host.copiesMonoInput;

    const std::size_t capacity = std::size_t(preparedBlockSize) + std::size_t(std::max(0, blockSizeB));
    // Dry lines for the input channels only; a mono input that the host copies to the
    // second channel has its copy there as well.
    const int dryChannels = channelCopy ? std::max(inputs, 2) : std::max(inputs, 0);
    lines.resize(std::size_t(dryChannels));
    for (auto& line : lines) {
        if (line.capacity() == capacity && line.full())
            continue;
        // Every line must be full for the mix to read B samples back. A line that changes
        // size keeps its newest samples, at the end, behind zeros.
        boost::circular_buffer<float> fresh(capacity, capacity, 0.0f);
        const std::size_t keep = std::min(line.size(), capacity);
        for (std::size_t i = line.size() - keep; i < line.size(); ++i)
            fresh.push_back(line[i]);
        line.swap(fresh);
    }
    prepared = true;
}

void BypassCrossfader::release()
{
    lines = {};
    prepared = false;
}

void BypassCrossfader::process(juce::AudioBuffer<float>& buffer, bool bypass, IBlockRenderer& renderer)
{
    const int channels = buffer.getNumChannels();
    const int frames = buffer.getNumSamples();
    if (channels == 1 && hostIsLogic)
        return;
    // Done before the split and before recording, so the copy reaches both the second dry line and
    // the renderer.
    if (channelCopy && frames > 0 && !buffer.hasBeenCleared() && channels >= 2)
        buffer.copyFrom(1, 0, buffer, 0, 0, frames);

    if (frames <= preparedBlockSize || preparedBlockSize <= 0) {
        processPiece(buffer, bypass, renderer);
        return;
    }
    for (int start = 0; start < frames; start += preparedBlockSize) {
        const int n = std::min(preparedBlockSize, frames - start);
        // The piece refers to the host's own samples from start onwards, so its result lands in
        // place.
        juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), channels, start, n);
        processPiece(piece, bypass, renderer);
    }
}

void BypassCrossfader::processPiece(juce::AudioBuffer<float>& buffer, bool bypass, IBlockRenderer& renderer)
{
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const int dryChannels = std::min(channels, int(lines.size()));

    // Recording goes on even when no mix follows; otherwise the lines would hold old audio at the
    // moment bypass switches.
    for (int c = 0; c < dryChannels; ++c) {
        const float* in = buffer.getReadPointer(c);
        auto& line = lines[std::size_t(c)];
        for (int s = 0; s < frames; ++s)
            line.push_back(in[s]);
    }

    renderer.renderBlock(buffer);

    if (position >= 1.0f && !bypass)
        return;

    const float delta = bypass ? -step : step;
    position = std::clamp(position + delta, 0.0f, 1.0f);
    // Keeps the delay at B for short blocks. With a prepared size of 512 and B = 1024 a line holds
    // 1536 samples: for 128 frames the current sample s sits at 1408 + s, the offset is 384, and
    // the read at 384 + s is 1024 samples older.
    const int offset = std::max(0, preparedBlockSize - frames);
    float* const* out = buffer.getArrayOfWritePointers();
    for (int s = 0; s < frames; ++s) {
        for (int c = 0; c < dryChannels; ++c) {
            const float dry = lines[std::size_t(c)][std::size_t(s + offset)];
            out[c][s] = (1.0f - position) * dry + position * out[c][s];
        }
        for (int c = dryChannels; c < channels; ++c)
            out[c][s] = position > 0.0f ? position * out[c][s] : 0.0f;
        position = std::clamp(position + delta, 0.0f, 1.0f);
    }
}

} // namespace halvox
