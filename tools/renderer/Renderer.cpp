#include "Renderer.h"

#include "data/DataFileExceptions.h"
#include "data/HrirReader.h"
#include "data/IrFile.h"
#include "data/Wav.h"
#include "engine/EngineFactory.h"
#include "engine/EngineManager.h"
#include "reverb/ReverbFilter.h"
#include "reverb/ReverbImpulseResponse.h"
#include "spatial/SpatialProcessorFactory.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace halvox::render {

using namespace velk;

namespace {

constexpr float inputScale = 2.35f; // the plug-in's wet path feeds the engine this much louder
constexpr float gainSmoothing = 0.99f;
constexpr std::int64_t fadeMs = 100;
// About 186 ms.
constexpr double reflectionWindowSeconds = 8917.0 / 48000.0; // the longest reflection pattern

const char* buildHint =
    "Build and install them with ./setup.sh, or write them into any folder with\n"
    "  build/tools/hvxdata/hvxdata FOLDER\n"
    "and pass --data FOLDER.";

// Flush-to-zero and denormals-are-zero, as the plug-in sets them around every block.
class NoDenormals {
public:
    // In the MXCSR register 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero; the other
    // bits stay as they were. The register belongs to the thread, so only the constructing thread
    // is affected.
    NoDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    ~NoDenormals() { _mm_setcsr(saved); }
    NoDenormals(const NoDenormals&) = delete;
    NoDenormals& operator=(const NoDenormals&) = delete;

private:
    unsigned int saved;
};

std::unique_ptr<IParameterSet::IReloadParameterSet> snapshotOf(const ParameterSet& parameters)
{
    std::unique_ptr<IParameterSet::IReloadParameterSet> s;
    parameters.createReloadParameterSet(s);
    return s;
}

// Brings an angle into -180 to 180. 190 becomes 370, then 10, then -170. std::fmod keeps the sign
// of its input, so -190 first gives -10 and needs the added turn to end at 170.
float wrapAzimuth(double degrees)
{
    double a = std::fmod(degrees + 180.0, 360.0);
    if (a < 0.0)
        a += 360.0;
    return static_cast<float>(a - 180.0);
}

} // namespace

Renderer::Renderer(std::string folder)
    : dataFolder(std::move(folder)), clarityHolder(ExtraParameterSet(ClarityValue(0.0f))),
      hrir(std::make_unique<HrirReader>(std::make_unique<file::WavFactory>(), upsampleByZeroInsertion))
{
}

// Refers to the object inside the holder, so a change made here is in the holder that render gives
// to the engine factory.
IExtraParameterSet& Renderer::clarity() { return boost::any_cast<ExtraParameterSet&>(clarityHolder); }

std::uint64_t Renderer::internalBlockFor(std::uint64_t hostBlock)
{
    // The comparison includes equality, so a host block of 512 gives 1024 while 511 gives 512.
    std::uint64_t b = 1;
    while (b <= hostBlock)
        b *= 2;
    return b;
}

// Yields the paths for the rate; render then tests that each is a regular file. An unsupported
// rate becomes a RenderError that lists the usable ones.
std::vector<std::string> Renderer::dataFilesFor(double sampleRate) const
{
    std::vector<std::string> paths;
    try {
        for (const char* base : {"/HVXdata12", "/HVXdata51"}) {
            std::unique_ptr<IIrFile> file;
            IrFileFactory().create(file, sampleRate, base, dataFolder);
            paths.push_back(file->getPath());
        }
    } catch (const SampleRateNotSupportedException&) {
        throw RenderError("the sample rate of " + std::to_string(static_cast<long long>(sampleRate)) +
                          " Hz is not supported; supported rates are 24000, 44100, 48000, 88200, 96000, 176400 "
                          "and 192000 Hz");
    }
    return paths;
}

std::uint64_t automaticTailFrames(const ParameterSet& parameters, double sampleRate)
{
    const auto snapshot = snapshotOf(parameters);
    double seconds = reflectionWindowSeconds;
    // length48k counts samples at 48 kHz, so it is turned into seconds before the target rate
    // applies. With the reverb off, the reflections alone need about 17834 frames at 96 kHz.
    if (snapshot->isReverbActive())
        seconds += reverbResponseEntryFor(snapshot->getRoomType()).length48k / 48000.0;
    return static_cast<std::uint64_t>(std::ceil(seconds * sampleRate));
}

void Renderer::checkOutputLength(std::uint64_t frames, double sampleRate)
{
    if (static_cast<double>(frames) > maxAudioSeconds * sampleRate)
        throw RenderError("the output would last " +
                          std::to_string(static_cast<long long>(static_cast<double>(frames) / sampleRate)) +
                          " s; the renderer writes at most " + std::to_string(static_cast<int>(maxAudioSeconds)) +
                          " s (one hour)");
}

Audio Renderer::render(const Audio& input, const Job& job)
{
    const double rate = input.sampleRate;
    const std::uint64_t inputs = input.channels.size();
    if (inputs < 1 || inputs > 2)
        throw RenderError("the input has " + std::to_string(inputs) + " channels; give a mono or stereo file");
    if (job.hostBlock < 1 || job.hostBlock > 16384)
        throw RenderError("the host block size must be 1 to 16384 frames");

    std::vector<std::string> missing;
    for (const auto& path : dataFilesFor(rate))
        if (!std::filesystem::is_regular_file(path))
            missing.push_back(path);
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing)
            list += "\n  " + m;
        throw RenderError("data files missing:" + list + "\n" + buildHint);
    }

    const std::uint64_t blockSize = internalBlockFor(job.hostBlock);
    const std::uint64_t outputs = snapshotOf(parameterSet)->getOutputFormat().numChannels();
    const std::uint64_t frames = input.frames();
    const std::uint64_t total = frames + job.tailFrames;
    checkOutputLength(total, rate);

    EngineManager manager(std::make_unique<halvox::EngineFactory>(fadeMs, std::make_unique<SpatialProcessorFactory>(),
                                                                  std::make_unique<ReverbFilterFactory>(), hrir,
                                                                  parameterSet, clarityHolder),
                          parameterSet);
    try {
        manager.prepare(blockSize, rate, inputs, dataFolder);
    } catch (const std::exception& e) {
        throw RenderError(std::string("cannot build the engine: ") + e.what() + "\nThe data files in " + dataFolder +
                          " may be damaged. " + buildHint);
    }

    Audio output;
    output.sampleRate = rate;
    output.channels.assign(outputs, std::vector<float>(total, 0.0f));

    const std::uint64_t channels = std::max(inputs, outputs);
    std::vector<std::vector<float>> host(channels, std::vector<float>(job.hostBlock, 0.0f));
    std::vector<float*> pointers(channels);
    for (std::uint64_t c = 0; c < channels; ++c)
        pointers[c] = host[c].data();
    float gain[2] = {std::pow(10.0f, parameterSet.getMasterGain() / 20.0f),
                     std::pow(10.0f, parameterSet.getMasterGain() / 20.0f)};
    const double startAzimuth = parameterSet.getAzimuth();
    const bool bypassed = parameterSet.isBypassed();

    // Every engine fades its input in over its first 100 ms: a silent lead-in lets that pass
    // before the input starts. The output lags by one internal block; both are dropped.
    const auto leadIn = static_cast<std::uint64_t>(std::ceil(static_cast<double>(fadeMs) / 1000.0 * rate));
    const std::uint64_t delay = leadIn + blockSize;
    const std::uint64_t end = delay + total;
    std::uint64_t reported = 0;
    NoDenormals noDenormals;
    for (std::uint64_t t = 0; t < end; t += job.hostBlock) {
        const std::uint64_t n = std::min(job.hostBlock, end - t);
        if (job.orbitSeconds > 0.0) {
            const double seconds = (static_cast<double>(t) - static_cast<double>(leadIn)) / rate;
            parameterSet.setAzimuth(wrapAzimuth(startAzimuth + 360.0 * seconds / job.orbitSeconds), false);
        }
        for (std::uint64_t c = 0; c < channels; ++c) {
            std::fill(host[c].begin(), host[c].end(), 0.0f);
            for (std::uint64_t i = 0; c < inputs && i < n; ++i)
                if (t + i >= leadIn && t + i - leadIn < frames)
                    host[c][i] = input.channels[c][t + i - leadIn];
        }
        if (bypassed) {
            // The dry signal, delayed like the engine's output.
            for (std::uint64_t c = 0; c < std::min(inputs, outputs); ++c)
                for (std::uint64_t i = 0; i < n; ++i)
                    if (t + i >= delay && t + i - delay < frames)
                        output.channels[c][t + i - delay] = input.channels[c][t + i - delay];
        } else {
            const float target = std::pow(10.0f, parameterSet.getMasterGain() / 20.0f);
            for (std::uint64_t c = 0; c < inputs; ++c)
                for (std::uint64_t i = 0; i < n; ++i) {
                    gain[c] = gainSmoothing * gain[c] + (1.0f - gainSmoothing) * target;
                    host[c][i] *= inputScale * gain[c];
                }
            // In place, as the plug-in hands the host's channels to the engine.
            const auto in = MultichannelBuffer::borrow(pointers.data(), inputs, n);
            auto out = MultichannelBuffer::borrow(pointers.data(), outputs, n);
            manager.process(in, out);
            for (std::uint64_t c = 0; c < outputs; ++c)
                for (std::uint64_t i = 0; i < n; ++i)
                    if (t + i >= delay)
                        output.channels[c][t + i - delay] = host[c][i];
        }
        const std::uint64_t done = t + n > delay ? t + n - delay : 0;
        if (job.progress && (done - reported >= static_cast<std::uint64_t>(rate) / 10 || t + n >= end)) {
            reported = done;
            job.progress(done, total);
        }
    }
    if (job.orbitSeconds > 0.0)
        parameterSet.setAzimuth(static_cast<float>(startAzimuth), false);
    return output;
}

} // namespace halvox::render
