#pragma once

#include "buffers/MultichannelBuffer.h"
#include "data/Fstream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvox::velk::file {

// One parsed WAV file held in memory.
class IWav {
public:
    virtual ~IWav() = default;
    virtual std::int16_t getNumChannels() const = 0;
    virtual int getNumFrames() const = 0;
    virtual double getSampleRate() const = 0;
    virtual std::int16_t getBitsPerSample() const = 0;
    // Grows samples to channels x frames when it is smaller (a larger vector keeps its size
    // and its tail) and copies the interleaved samples to its front.
    virtual void copySamples(std::vector<float>& samples) const = 0;
    // Resizes buffer to channels x frames when either count differs, then de-interleaves.
    virtual void copyChannels(MultichannelBuffer& buffer) const = 0;
};

// Reads the canonical 44-byte-header layout: channels at byte 22, rate at 24, bits at 34,
// the data chunk at the first byte 'd' from byte 36 on. 16-bit integer or 32-bit float
// samples. The whole file is parsed in the constructor; the stream is closed and released
// before it returns. Every header value is checked against the file itself, so a damaged
// file gives an exception, never an absurd allocation or samples that were never read.
class Wav : public IWav {
public:
    Wav(std::string path, std::unique_ptr<Ifstream> stream);

    std::int16_t getNumChannels() const override { return numChannels; }
    int getNumFrames() const override { return numFrames; }
    double getSampleRate() const override { return sampleRate; }
    std::int16_t getBitsPerSample() const override { return bitsPerSample; }
    void copySamples(std::vector<float>& samples) const override;
    void copyChannels(MultichannelBuffer& buffer) const override;

private:
    std::int16_t numChannels = 0;
    std::int32_t numFrames = 0;
    std::int32_t sampleRate = 0;
    std::int16_t bitsPerSample = 0;
    std::vector<float> samples;
};

class IWavFactory {
public:
    virtual ~IWavFactory() = default;
    virtual std::unique_ptr<IWav>& create(std::unique_ptr<IWav>& out, const std::string& path,
                                          std::unique_ptr<Ifstream> stream) const = 0;
};

class WavFactory : public IWavFactory {
public:
    std::unique_ptr<IWav>& create(std::unique_ptr<IWav>& out, const std::string& path,
                                  std::unique_ptr<Ifstream> stream) const override;
};

} // namespace halvox::velk::file
