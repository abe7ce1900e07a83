#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hvxdata {

// A canonical 44-byte-header RIFF/WAVE file of 32-bit float samples. Throws std::runtime_error
// when the file cannot be written completely.
void writeFloatWav(const std::string& path, int channels, int sampleRate, const std::vector<float>& interleaved);

// A room-response file: a 2-byte lead, one 32-bit frame offset per entry, then the interleaved
// stereo float frames, all little-endian.
void writeRoomResponseFile(const std::string& path, const std::vector<std::int32_t>& offsets,
                           const std::vector<float>& samples);

} // namespace hvxdata
