/*
 * Moves sound between files and one float vector per channel, using libsndfile. Reading and
 * writing both go through an interleaved buffer of chunkFrames frames, so only the per-channel
 * vectors grow with the length of the sound. Header queries and full reads share one opening
 * routine and its checks, and failures reported by the library are thrown as AudioFileError.
 */
#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <memory>

namespace halvox::render {

namespace {
// Lets unique_ptr close the handle on every way out, including the exceptions thrown halfway
// through a file.
struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using File = std::unique_ptr<SNDFILE, Closer>;

constexpr sf_count_t chunkFrames = 8192;

File openForReading(const std::string& path, SF_INFO& info)
{
    File file(sf_open(path.c_str(), SFM_READ, &info));
    // There is no handle to ask after a failed open; with a null pointer sf_strerror describes
    // that last failure.
    if (!file)
        throw AudioFileError("cannot read " + path + ": " + sf_strerror(nullptr));
    // readAudioFile divides by the channel count, so zero must be stopped here.
    if (info.channels < 1)
        throw AudioFileError(path + " has no audio channels");
    if (info.samplerate < 1)
        throw AudioFileError(path + " gives no sample rate");
    return file;
}
} // namespace

AudioFileFormat readAudioFileFormat(const std::string& path)
{
    // libsndfile wants the format field to be 0 when a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
    // The returned handle is a temporary and is closed at the end of this statement; info keeps
    // what the header said.
    openForReading(path, info);
    return {static_cast<double>(info.samplerate), info.channels};
}

Audio readAudioFile(const std::string& path, double maxSeconds)
{
    SF_INFO info{};
    const File file = openForReading(path, info);

    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(static_cast<std::size_t>(info.channels), {});
    const auto maxFrames = static_cast<std::uint64_t>(maxSeconds * info.samplerate);
    // The header's length is only a hint (a stream may give none, or any): reserve no more
    // than the file could hold at one byte per sample, and grow from there.
    std::error_code sizeError;
    const std::uint64_t fileBytes = std::filesystem::file_size(path, sizeError);
    const std::uint64_t hinted = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
    // For example, a stereo file of 1000000 bytes reserves at most 500000 frames per channel,
    // whatever its header claims. If the size cannot be found, nothing is reserved and the vectors
    // simply grow.
    const std::uint64_t reserve =
        std::min({hinted, sizeError ? 0 : fileBytes / static_cast<std::uint64_t>(info.channels), maxFrames});
    for (auto& c : audio.channels)
        c.reserve(static_cast<std::size_t>(reserve));
    std::vector<float> interleaved(static_cast<std::size_t>(chunkFrames * info.channels));
    for (;;) {
        // The count is in frames, not samples. It is 0 at the end of the file but also after an
        // error, which is why sf_error is asked after the loop.
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), chunkFrames);
        if (got <= 0)
            break;
        // Tested before the chunk is appended, so the vectors never hold more than maxFrames.
        if (audio.frames() + static_cast<std::uint64_t>(got) > maxFrames)
            throw AudioFileError(path + " is longer than " + std::to_string(static_cast<int>(maxSeconds)) +
                                 " s, the longest sound the renderer takes");
        for (sf_count_t i = 0; i < got; ++i)
            for (int c = 0; c < info.channels; ++c)
                audio.channels[static_cast<std::size_t>(c)].push_back(
                    interleaved[static_cast<std::size_t>(i * info.channels + c)]);
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw AudioFileError("cannot read " + path + ": " + sf_strerror(file.get()));
    return audio;
}

void writeAudioFile(const std::string& path, const Audio& audio)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels.size());
    // Above two channels only the extensible header is a valid WAV file.
    info.format = (info.channels > 2 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | SF_FORMAT_FLOAT;
    // Refusing here, before the file is opened for writing, leaves an existing file at that path
    // as it was.
    if (info.channels < 1 || !sf_format_check(&info))
        throw AudioFileError("cannot write " + path + ": no WAV format for " + std::to_string(info.channels) +
                             " channels at " + std::to_string(info.samplerate) + " Hz");
    File file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file)
        throw AudioFileError("cannot write " + path + ": " + sf_strerror(nullptr));

    // The length comes from the first channel, so the other channels must hold at least as many
    // samples.
    const std::uint64_t frames = audio.frames();
    std::vector<float> interleaved(static_cast<std::size_t>(chunkFrames * info.channels));
    for (std::uint64_t start = 0; start < frames; start += chunkFrames) {
        // The last chunk may be shorter: 20000 frames are written as 8192, 8192 and 3616.
        const auto n = static_cast<sf_count_t>(std::min<std::uint64_t>(chunkFrames, frames - start));
        for (sf_count_t i = 0; i < n; ++i)
            for (int c = 0; c < info.channels; ++c)
                interleaved[static_cast<std::size_t>(i * info.channels + c)] =
                    audio.channels[static_cast<std::size_t>(c)][start + static_cast<std::uint64_t>(i)];
        if (sf_writef_float(file.get(), interleaved.data(), n) != n)
            throw AudioFileError("cannot write " + path + ": " + sf_strerror(file.get()));
    }
    // Closed by hand because the deleter would discard the result, and an error may only show when
    // the file is completed. release() keeps the deleter from closing it a second time.
    if (sf_close(file.release()) != 0)
        throw AudioFileError("cannot finish " + path);
}

} // namespace halvox::render
