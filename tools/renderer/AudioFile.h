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

// The longest sound the renderer reads or writes: one hour. Everything is held in memory.
inline constexpr double maxAudioSeconds = 3600.0;

// What a sound file's header says, read without decoding a sample.
struct AudioFileFormat {
    double sampleRate = 0.0;
    int channels = 0;
};

// The header of any file readAudioFile reads. Throws AudioFileError as readAudioFile does.
AudioFileFormat readAudioFileFormat(const std::string& path);

// Reads any file libsndfile reads (WAV, AIFF, FLAC, ...), also one whose header gives no
// length: the buffers grow as samples arrive. Throws AudioFileError, also for a file longer
// than maxSeconds.
Audio readAudioFile(const std::string& path, double maxSeconds = maxAudioSeconds);

// Writes a 32-bit float WAV file (WAVE_FORMAT_EXTENSIBLE above two channels). Throws
// AudioFileError.
void writeAudioFile(const std::string& path, const Audio& audio);

} // namespace halvox::render
