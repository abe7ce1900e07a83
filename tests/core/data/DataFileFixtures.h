#pragma once

// Small writers of data files for the data-file tests. Everything goes into a fresh folder
// under the system's temporary folder that the fixture removes again.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <string>
#include <vector>

namespace halvox::test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvox-data-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        folder = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::string str() const { return folder.string(); }
    std::string file(const std::string& name) const { return (folder / name).string(); }

private:
    std::filesystem::path folder;
};

inline void putLittleEndian(std::vector<unsigned char>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

inline void putFloat(std::vector<unsigned char>& out, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    putLittleEndian(out, v, 4);
}

// A canonical RIFF/WAVE file; every header field can be overridden to build damaged files.
struct WavHeader {
    int channels = 2;
    int sampleRate = 48000;
    int bits = 32;
    std::optional<std::int64_t> dataSize;  // the size written into the data chunk
    std::vector<unsigned char> chunkBeforeData; // a whole chunk put between "fmt " and "data"
    bool writeDataChunk = true;
};

inline std::vector<unsigned char> wavBytes(const WavHeader& header, const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> out;
    out.reserve(44 + header.chunkBeforeData.size() + payload.size());
    const auto push = [&](const char* text) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(text[i]));
    };
    push("RIFF");
    putLittleEndian(out, static_cast<std::uint32_t>(36 + payload.size()), 4);
    push("WAVE");
    push("fmt ");
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, header.bits == 32 ? 3 : 1, 2);
    putLittleEndian(out, static_cast<std::uint32_t>(header.channels), 2);
    putLittleEndian(out, static_cast<std::uint32_t>(header.sampleRate), 4);
    const std::int64_t frameBytes = std::int64_t{header.channels} * header.bits / 8;
    putLittleEndian(out, static_cast<std::uint32_t>(header.sampleRate * frameBytes), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(frameBytes), 2);
    putLittleEndian(out, static_cast<std::uint32_t>(header.bits), 2);
    out.insert(out.end(), header.chunkBeforeData.begin(), header.chunkBeforeData.end());
    if (header.writeDataChunk) {
        push("data");
        putLittleEndian(out, static_cast<std::uint32_t>(header.dataSize.value_or(static_cast<std::int64_t>(payload.size()))), 4);
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFloatWav(const std::string& path, const WavHeader& header, const std::vector<float>& samples)
{
    std::vector<unsigned char> payload;
    payload.reserve(samples.size() * 4);
    for (float f : samples)
        putFloat(payload, f);
    writeBytes(path, wavBytes(header, payload));
}

// The value of sample n of HRIR i in file channel ch of a coded file: it names the response,
// the channel (sign) and the sample, so every copy can be traced back.
inline float codedSample(std::size_t i, std::size_t ch, std::size_t n)
{
    const float v = static_cast<float>(i * 1000 + n + 1);
    return ch == 0 ? v : -v;
}

inline std::vector<float> codedHrirSamples(std::size_t length, std::size_t frames)
{
    std::vector<float> s(frames * 2);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t ch = 0; ch < 2; ++ch)
            s[2 * f + ch] = codedSample(f / length, ch, f % length);
    return s;
}

// Writes the coded HRIR data file of a family into folder: 2522 responses of length samples.
inline void writeCodedHrirFile(const std::string& folder, char digit, int rate, std::size_t length)
{
    WavHeader header;
    header.sampleRate = rate;
    writeFloatWav(folder + "/HVXdata12" + digit + ".dat", header, codedHrirSamples(length, 2522 * length));
}

// A response file: 2-byte lead, the offsets, then interleaved stereo float frames.
inline void writeResponseFile(const std::string& path, const std::vector<std::int32_t>& offsets,
                              const std::vector<float>& samples)
{
    std::vector<unsigned char> out{'H', 'V'};
    for (auto o : offsets)
        putLittleEndian(out, static_cast<std::uint32_t>(o), 4);
    for (float f : samples)
        putFloat(out, f);
    writeBytes(path, out);
}

} // namespace halvox::test
