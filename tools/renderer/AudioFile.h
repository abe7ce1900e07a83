#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvox::render {

// Audio held as one vector of float samples per channel.
struct Audio {
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;

    std::uint64_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads any file libsndfile reads (WAV, AIFF, FLAC, ...). Throws AudioFileError.
Audio readAudioFile(const std::string& path);

// Writes a 32-bit float WAV file (WAVE_FORMAT_EXTENSIBLE above two channels). Throws
// AudioFileError.
void writeAudioFile(const std::string& path, const Audio& audio);

} // namespace halvox::render
