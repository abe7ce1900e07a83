#pragma once

// The whole audio core as a host drives it: a parameter set, the HRIR set and room responses
// read from generated data files, the production processor factories, and an engine manager
// fed in host blocks. The latency of one internal block is taken off the output.

#include "data/Hrir.h"
#include "data/HrirReader.h"
#include "data/Wav.h"
#include "engine/EngineFactory.h"
#include "engine/EngineManager.h"
#include "formats/OutputFormat.h"
#include "parameters/ParameterSet.h"
#include "reverb/ReverbFilter.h"
#include "spatial/SpatialProcessorFactory.h"
#include "support/TestData.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace halvox::velk::testing {

using test::testDataFolder;

using Channels = std::vector<std::vector<float>>;

class EndToEndRig {
public:
    explicit EndToEndRig(std::string folder = testDataFolder())
        : dataFolder(std::move(folder)), clarity(ExtraParameterSet(ClarityValue(0.0f))),
          hrir(std::make_unique<HrirReader>(std::make_unique<file::WavFactory>(), upsampleByZeroInsertion))
    {
    }

    // Renders the input (one vector per source channel) at the rate in host blocks of the
    // given size; the output has as many frames as the input, aligned with it.
    Channels render(const Channels& input, double sampleRate, std::uint64_t hostBlock)
    {
        std::uint64_t blockSize = 1;
        while (blockSize <= hostBlock)
            blockSize *= 2;
        EngineManager manager(std::make_unique<EngineFactory>(100, std::make_unique<SpatialProcessorFactory>(),
                                                              std::make_unique<ReverbFilterFactory>(), hrir,
                                                              parameters, clarity),
                              parameters);
        const std::uint64_t inputs = input.size();
        manager.prepare(blockSize, sampleRate, inputs, dataFolder);

        std::unique_ptr<IParameterSet::IReloadParameterSet> snapshot;
        parameters.createReloadParameterSet(snapshot);
        const std::uint64_t outputs = snapshot->getOutputFormat().numChannels();
        const std::uint64_t frames = input.empty() ? 0 : input[0].size();
        Channels output(outputs, std::vector<float>(frames, 0.0f));

        const std::uint64_t channels = std::max(inputs, outputs);
        std::vector<std::vector<float>> host(channels, std::vector<float>(hostBlock));
        std::vector<float*> pointers(channels);
        for (std::uint64_t start = 0; start < frames + blockSize; start += hostBlock) {
            const std::uint64_t n = std::min(hostBlock, frames + blockSize - start);
            for (std::uint64_t c = 0; c < channels; ++c) {
                std::fill(host[c].begin(), host[c].end(), 0.0f);
                for (std::uint64_t i = 0; c < inputs && i < n && start + i < frames; ++i)
                    host[c][i] = input[c][start + i];
                pointers[c] = host[c].data();
            }
            // In place, as the plug-in hands the host's channels to the engine.
            const auto in = MultichannelBuffer::borrow(pointers.data(), inputs, n);
            auto out = MultichannelBuffer::borrow(pointers.data(), outputs, n);
            manager.process(in, out);
            for (std::uint64_t c = 0; c < outputs; ++c)
                for (std::uint64_t i = 0; i < n; ++i)
                    if (start + i >= blockSize && start + i - blockSize < frames)
                        output[c][start + i - blockSize] = host[c][i];
        }
        return output;
    }

    ParameterSet parameters;

private:
    std::string dataFolder;
    boost::any clarity;
    Hrir hrir;
};

inline std::vector<float> impulseAt(std::size_t position, std::size_t frames)
{
    std::vector<float> x(frames, 0.0f);
    x[position] = 1.0f;
    return x;
}

// A sine of the given frequency from `start` for `length` frames, silence around it.
inline std::vector<float> toneBurst(double frequency, double sampleRate, std::size_t start, std::size_t length,
                                    std::size_t frames)
{
    std::vector<float> x(frames, 0.0f);
    for (std::size_t n = start; n < std::min(frames, start + length); ++n)
        x[n] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * frequency * static_cast<double>(n - start)
                                           / sampleRate));
    return x;
}

inline double energy(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t n = from; n < std::min(to, x.size()); ++n)
        e += static_cast<double>(x[n]) * x[n];
    return e;
}

inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    return std::sqrt(energy(x, from, to) / static_cast<double>(std::max<std::size_t>(to - from, 1)));
}

} // namespace halvox::velk::testing
