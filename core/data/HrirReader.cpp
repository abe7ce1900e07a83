/*
 * Reads a whole response file through a WAV object, checks it against its description and brings
 * it to the requested rate. The buffer is allocated at the final size, filled at the front with
 * the file's frames, and then spread out in place by the hook.
 */
#include "data/HrirReader.h"

#include "data/DataFileExceptions.h"

#include <algorithm>
#include <cmath>

namespace halvox::velk {

void upsampleByZeroInsertion(std::vector<float>& samples, int fileRate, int requestedRate, int channels)
{
    if (requestedRate <= fileRate || fileRate <= 0 || channels <= 0)
        return;
    // Whole-number factor: 96000 over 48000 gives 2, while 48000 over 44100 gives 1 and leaves the
    // samples as they are.
    const auto f = static_cast<std::size_t>(requestedRate / fileRate);
    const auto ch = static_cast<std::size_t>(channels);
    // Eight stereo values with f = 2 make two groups: a0 b0 a1 b1 followed by four unused values
    // becomes a0 b0 0 0 a1 b1 0 0.
    const std::size_t groups = samples.size() / (f * ch);
    // From the last group to the first, so frame k moves to k * f before anything overwrites it.
    for (std::size_t k = groups; k-- > 0;) {
        float* group = samples.data() + k * f * ch;
        const float* source = samples.data() + k * ch;
        for (std::size_t c = 0; c < ch; ++c)
            group[c] = source[c];
        std::fill(group + ch, group + f * ch, 0.0f);
    }
}

HrirReader::HrirReader(std::unique_ptr<file::IWavFactory> factory, UpsamplingHook hook)
    : wavFactory(std::move(factory)), upsample(std::move(hook))
{
}

void HrirReader::read(const IIrFile& file, std::vector<float>& samples)
{
    std::unique_ptr<file::IWav> wav;
    wavFactory->create(wav, file.getPath(), std::make_unique<file::fstream>());

    // Every check runs before samples is touched, so a bad file changes nothing of the caller's.
    if (wav->getNumChannels() != 2)
        throw NumberOfChannelsMismatchException();
    if (static_cast<long long>(wav->getSampleRate()) != file.getFileSampleRate())
        throw SamplerateMismatchException();
    const int requested = static_cast<int>(file.getSampleRate());
    const double factor = static_cast<double>(requested / file.getFileSampleRate());
    // The length counts samples at the requested rate, so the file needs only 1 / factor of them:
    // 2522 * 278 / 2 = 350558 frames at 96000.
    const auto needed = static_cast<long long>(static_cast<double>(file.getNumEntries() * file.getLength()) / factor);
    if (wav->getNumFrames() < needed)
        throw WavChunckSizeShortException();

    std::vector<float> next(file.getNumEntries() * file.getLength() * 2, 0.0f);
    wav->copySamples(next);
    // With an empty hook the frames stay packed at the front and zeros follow.
    if (file.isUpsampled() && upsample)
        upsample(next, file.getFileSampleRate(), requested, 2);
    samples = std::move(next);
}

} // namespace halvox::velk
