#pragma once

#include "AudioFile.h"

#include "data/Hrir.h"
#include "parameters/ParameterSet.h"

#include <boost/any.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace halvox::render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Drives the audio core as the plug-in does, without a host: the production engine factory
// and engine manager over a parameter set, the HRIR set and room responses read from a data
// folder, host blocks of a chosen size, and the plug-in's wet path (input scaled by 2.35 times
// the smoothed master gain; the dry signal when bypassed).
class Renderer {
public:
    explicit Renderer(std::string dataFolder);

    velk::ParameterSet& parameters() { return parameterSet; }
    velk::IExtraParameterSet& clarity();

    struct Job {
        std::uint64_t hostBlock = 512;
        // Frames rendered after the input has ended, for the reverb to ring out.
        std::uint64_t tailFrames = 0;
        // Seconds for one turn of the source around the head (clockwise seen from above,
        // starting where the azimuth stands); 0 keeps it still.
        double orbitSeconds = 0.0;
        // Called now and then with the frames done and the frames in all.
        std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    };

    // Renders a mono or stereo input into the parameter set's output format at the input's
    // rate, the engine's latency taken off: output frame k belongs to input frame k. Throws
    // RenderError with a message for the user (unsupported rate, missing data files naming the
    // command that builds them, any failure to build the engine).
    Audio render(const Audio& input, const Job& job);

    // Where the two data files of a rate lie in the folder. Throws RenderError for a rate
    // that is not supported.
    std::vector<std::string> dataFilesFor(double sampleRate) const;

    // Throws RenderError when an output of `frames` frames at the rate would last longer than
    // maxAudioSeconds.
    static void checkOutputLength(std::uint64_t frames, double sampleRate);

    // The internal block size for a host block: the smallest power of two above it.
    static std::uint64_t internalBlockFor(std::uint64_t hostBlock);

private:
    std::string dataFolder;
    velk::ParameterSet parameterSet;
    boost::any clarityHolder;
    velk::Hrir hrir;
};

// The tail the room needs: its reverb response (when the reverb plays) and the longest early
// reflections, in frames at the rate.
std::uint64_t automaticTailFrames(const velk::ParameterSet& parameters, double sampleRate);

} // namespace halvox::render
