/*
 * Each writer lays out its whole file as bytes in memory and hands them to save, which replaces
 * what the path held. The size check for the WAV file therefore throws before the file is opened.
 */
#include "DataFileWriter.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace hvxdata {

namespace {

void put(std::vector<unsigned char>& out, std::uint32_t v, int bytes)
{
    // The low byte goes first whatever the host's own order: 0x0102 in two bytes becomes 02 01.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void putText(std::vector<unsigned char>& out, const char* text)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(text[i]));
}

void putFloats(std::vector<unsigned char>& out, const std::vector<float>& samples)
{
    out.reserve(out.size() + 4 * samples.size());
    for (float f : samples) {
        std::uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        put(out, v, 4);
    }
}

void save(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches a write that fails late.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void writeFloatWav(const std::string& path, int channels, int sampleRate, const std::vector<float>& interleaved)
{
    const std::uint64_t dataBytes = 4ull * interleaved.size();
    // Keeps 36 + dataBytes within a signed 32-bit integer, at most 536870902 samples, so the casts
    // of both size fields lose nothing.
    if (dataBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) - 36)
        throw std::runtime_error("too many samples for one WAV file: " + path);
    std::vector<unsigned char> out;
    putText(out, "RIFF");
    // Counts the bytes after this field: 4 for the form name, 24 for the format chunk and 8 for
    // the data header make 36.
    put(out, static_cast<std::uint32_t>(36 + dataBytes), 4);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put(out, 16, 4);
    put(out, 3, 2); // IEEE float
    put(out, static_cast<std::uint32_t>(channels), 2);
    put(out, static_cast<std::uint32_t>(sampleRate), 4);
    put(out, static_cast<std::uint32_t>(sampleRate * channels * 4), 4);
    put(out, static_cast<std::uint32_t>(channels * 4), 2);
    put(out, 32, 2);
    putText(out, "data");
    put(out, static_cast<std::uint32_t>(dataBytes), 4);
    putFloats(out, interleaved);
    save(path, out);
}

void writeRoomResponseFile(const std::string& path, const std::vector<std::int32_t>& offsets,
                           const std::vector<float>& samples)
{
    // No entry count is stored, so a reader has to know how many offsets follow.
    std::vector<unsigned char> out{'H', 'R'};
    for (std::int32_t o : offsets)
        put(out, static_cast<std::uint32_t>(o), 4);
    putFloats(out, samples);
    save(path, out);
}

} // namespace hvxdata
