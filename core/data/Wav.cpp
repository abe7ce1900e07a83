/*
 * Decodes a 16-bit or 32-bit WAV file completely in the constructor and afterwards serves the
 * samples from memory. Header fields are read at fixed offsets, the data chunk is searched for,
 * and its size is checked against the file before anything is allocated for it. The stream is
 * needed only during construction; the copy methods then hand out the floats interleaved or split
 * by channel.
 */
#include "data/Wav.h"

#include "data/DataFileExceptions.h"
#include "data/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace halvox::velk::file {

namespace {

constexpr std::int64_t channelsOffset = 22;
constexpr std::int64_t sampleRateOffset = 24;
constexpr std::int64_t bitsOffset = 34;
constexpr std::int64_t scanStart = 36;
constexpr unsigned char dataChunkMark = 0x64; // 'd'

// Reads 2 or 4 bytes, building the value from the highest byte down so that the host's byte order
// plays no part. Two-byte values are sign-extended: FF FF gives -1, not 65535.
std::int32_t readLittleEndian(Ifstream& stream, std::int64_t position, int bytes)
{
    std::array<unsigned char, 4> b{};
    stream.seekg(position);
    stream.read(reinterpret_cast<char*>(b.data()), bytes);
    if (!stream.good())
        throw WavNotReadableException();
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[static_cast<std::size_t>(i)];
    if (bytes == 2)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return static_cast<std::int32_t>(v);
}

// The first byte 0x64 at or after byte 36; only the bytes the file really has are looked at.
std::int64_t findDataChunk(Ifstream& stream, std::int64_t fileSize)
{
    std::vector<char> block(4096);
    for (std::int64_t position = scanStart; position < fileSize;) {
        // Limits the last block to what is left, because reading past the end would make good()
        // false. A 5000-byte file is scanned as 4096 and then 868 bytes.
        const auto n = std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), fileSize - position);
        stream.seekg(position);
        stream.read(block.data(), n);
        if (!stream.good())
            throw WavNotReadableException();
        for (std::int64_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(block[static_cast<std::size_t>(i)]) == dataChunkMark)
                return position + i;
        position += n;
    }
    throw WavNotReadableException();
}

} // namespace

Wav::Wav(std::string path, std::unique_ptr<Ifstream> stream)
{
    stream->open(path, std::ios_base::in | std::ios_base::binary);
    // A failed open sets failbit, so a missing file is reported here; the is_open check below
    // catches a stream that claims to be good without being open.
    if (!stream->good())
        throw SampleRateFileNotFoundException();
    if (!stream->is_open())
        throw WavNotReadableException();

    stream->seekg(0, std::ios_base::end);
    const std::int64_t fileSize = stream->tellg();
    // At least 36 bytes guarantees that the header fields read below, the last ending at byte 35,
    // lie inside the file.
    if (!stream->good() || fileSize < scanStart)
        throw WavNotReadableException();

    const auto channels = static_cast<std::int16_t>(readLittleEndian(*stream, channelsOffset, 2));
    const std::int32_t rate = readLittleEndian(*stream, sampleRateOffset, 4);
    const auto bits = static_cast<std::int16_t>(readLittleEndian(*stream, bitsOffset, 2));
    if (bits != 16 && bits != 32)
        throw WavBitWrongException();
    // Also keeps the frame division below from dividing by zero.
    if (channels < 1)
        throw WavNotReadableException();

    const std::int64_t chunkStart = findDataChunk(*stream, fileSize);
    // The chunk's mark and its size take 8 bytes, which must fit before the size can be read.
    if (chunkStart + 8 > fileSize)
        throw WavNotReadableException();
    const std::int32_t dataSize = readLittleEndian(*stream, chunkStart + 4, 4);
    const std::int64_t available = fileSize - (chunkStart + 8);
    // The size is read as signed, so one of 2 GiB or more appears negative and is refused. The
    // comparison with available bounds the allocation by the real file size.
    if (dataSize < 0 || dataSize > available)
        throw WavNotReadableException();

    const int bytesPerSample = bits / 8;
    // Rounds down to whole frames: 10 data bytes of 16-bit stereo give 2 frames, and the last 2
    // bytes are ignored.
    const std::int32_t frames = dataSize / (channels * bytesPerSample);
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);

    std::vector<unsigned char> raw(count * static_cast<std::size_t>(bytesPerSample));
    stream->seekg(chunkStart + 8);
    if (!raw.empty())
        stream->read(reinterpret_cast<char*>(raw.data()), static_cast<std::int64_t>(raw.size()));
    if (!stream->good())
        throw WavNotReadableException();

    std::vector<float> decoded(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* b = raw.data() + i * static_cast<std::size_t>(bytesPerSample);
        if (bits == 32) {
            // 32-bit samples are taken as float bit patterns, not integers; memcpy moves the bits
            // without breaking the aliasing rules.
            const std::uint32_t v = littleEndian32(b);
            float f;
            std::memcpy(&f, &v, sizeof f);
            decoded[i] = f;
        } else {
            const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
            // The factor is 1 / 32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
            decoded[i] = static_cast<float>(v) * 0.000030517578125f;
        }
    }

    stream->close();
    stream.reset();

    numChannels = channels;
    numFrames = frames;
    sampleRate = rate;
    bitsPerSample = bits;
    samples = std::move(decoded);
}

void Wav::copySamples(std::vector<float>& out) const
{
    // Only ever grows out. A larger buffer keeps its size and its tail, which HrirReader relies on
    // to leave room for upsampling.
    if (out.size() < samples.size())
        out.resize(samples.size());
    std::copy(samples.begin(), samples.end(), out.begin());
}

void Wav::copyChannels(MultichannelBuffer& buffer) const
{
    const auto channels = static_cast<std::uint64_t>(numChannels);
    const auto frames = static_cast<std::uint64_t>(numFrames);
    if (buffer.getNumChannels() != channels || buffer.getNumFrames() != frames)
        buffer.setSize(channels, frames);
    // In a stereo file sample 5 goes to channel 5 % 2 = 1, frame 5 / 2 = 2.
    for (std::size_t k = 0; k < samples.size(); ++k)
        buffer.getChannel(k % channels)[k / channels] = samples[k];
}

std::unique_ptr<IWav>& WavFactory::create(std::unique_ptr<IWav>& out, const std::string& path,
                                          std::unique_ptr<Ifstream> stream) const
{
    // If the constructor throws, out keeps its previous object.
    out = std::make_unique<Wav>(path, std::move(stream));
    return out;
}

} // namespace halvox::velk::file
