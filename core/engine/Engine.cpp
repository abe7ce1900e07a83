/*
 * Renders audio in blocks of B frames while the host may call with fewer. The constructor freezes
 * the structural values in a snapshot and picks the direct processor, the input stage and, when
 * active, the reverb to match it. process queues the input in one ring set; once B frames are
 * there, a block passes the fade, the input stage and the direct processor, has the reverb added
 * and goes to the output rings, which feed the host.
 */
#include "engine/Engine.h"

#include "engine/StereoSpatialProcessor.h"
#include "parameters/StereoSpatialParameterSetView.h"
#include "reverb/ReverbDistanceGain.h"
#include "reverb/ReverbImpulseResponse.h"

#include <utility>

namespace halvox {

using namespace velk;

namespace {
// Each call makes a separate snapshot, so a processor that is handed one owns it alone.
std::unique_ptr<IParameterSet::IReloadParameterSet> snapshotOf(const IParameterSet& parameters)
{
    std::unique_ptr<IParameterSet::IReloadParameterSet> snapshot;
    parameters.createReloadParameterSet(snapshot);
    return snapshot;
}

std::uint64_t outputChannelsOf(const IParameterSet::IReloadParameterSet& snapshot)
{
    return snapshot.getOutputFormat().numChannels();
}
} // namespace

// Members are initialised in the order the header declares them. The snapshot must stay declared
// before the blocks and rings, because their channel counts are read from it.
Engine::Engine(int blockSize, double sampleRate, std::uint64_t inputChannels, const IParameterSet& parameters,
               const boost::any& clarity, const ISpatialProcessorFactory& processorFactory,
               const IReverbFilterFactory& reverbFilterFactory, const IHrir& hrir, const std::string& dataFolder,
               std::unique_ptr<IFade> fade, std::shared_ptr<const IHrir> hrirSetOwner)
    : hrirOwner(std::move(hrirSetOwner)), blockSize(blockSize), inputChannels(inputChannels), inputFade(std::move(fade)), snapshot(snapshotOf(parameters)),
      inputBlock(2, static_cast<std::uint64_t>(blockSize)),
      directOutputBlock(outputChannelsOf(*snapshot), static_cast<std::uint64_t>(blockSize)),
      reverbOutputBlock(outputChannelsOf(*snapshot), static_cast<std::uint64_t>(blockSize)),
      inputRings(2, 2 * static_cast<std::uint64_t>(blockSize)),
      outputRings(outputChannelsOf(*snapshot), 2 * static_cast<std::uint64_t>(blockSize))
{
    const auto b = static_cast<std::uint64_t>(blockSize);
    buildSpatialProcessor(sampleRate, parameters, clarity, processorFactory, hrir);
    processorFactory.createInputProcessor(inputStage, b, sampleRate, inputChannels, parameters,
                                          snapshot->getOutputFormat().isBinaural());
    // From here on the output lags the input by exactly B frames.
    outputRings.push(directOutputBlock, b);
    // Decided once per engine: without reverb the pointer stays null and process skips that path,
    // whatever the live parameter set says later.
    if (snapshot->isReverbActive())
        buildReverb(sampleRate, parameters, processorFactory, reverbFilterFactory, dataFolder);
}

void Engine::buildSpatialProcessor(double sampleRate, const IParameterSet& parameters, const boost::any& clarity,
                                   const ISpatialProcessorFactory& factory, const IHrir& hrir)
{
    const auto b = static_cast<std::uint64_t>(blockSize);
    const IOutputFormat& format = snapshot->getOutputFormat();
    // Each direct-path processor reads its structural values from a snapshot of its own.
    auto makeDirect = [&](const ISpatialParameterSetView& view) {
        std::unique_ptr<ISpatialProcessor> out;
        // AmbiX is a variant of the ambisonics case, so it is tested first; the second test then
        // catches the remaining ambisonics formats, and binaural is what is left. Only binaural
        // receives the HRIR set itself, the ambisonics processors just its length.
        if (format.isAmbisonics() && format.isAmbix())
            factory.createAmbixProcessor(out, b, sampleRate, snapshotOf(parameters), view, hrir.getHrirLength());
        else if (format.isAmbisonics())
            factory.createFumaProcessor(out, b, sampleRate, snapshotOf(parameters), view, hrir.getHrirLength());
        else if (format.isSpeakerLayout())
            factory.createSpeakerProcessor(out, b, sampleRate, snapshotOf(parameters), view);
        else
            factory.createBinauralProcessor(out, b, sampleRate, snapshotOf(parameters), view, clarity, hrir);
        return out;
    };

    const ISpatialParameterSetView& spatialView = parameters;
    // One input channel, or none, needs a single processor that reads the parameter set directly.
    if (inputChannels < 2) {
        spatialProcessor = makeDirect(spatialView);
        return;
    }
    // Each channel gets its own view of the same parameters. The views move into the stereo
    // processor together with the processors built on them; moving a unique_ptr leaves the object
    // at its address, so references to a view stay valid.
    auto leftView = std::make_unique<StereoSpatialParameterSetView>(spatialView, 0);
    auto rightView = std::make_unique<StereoSpatialParameterSetView>(spatialView, 1);
    auto left = makeDirect(*leftView);
    auto right = makeDirect(*rightView);
    spatialProcessor = std::make_unique<StereoSpatialProcessor>(std::move(left), std::move(right), std::move(leftView),
                                                                std::move(rightView), b, outputChannelsOf(*snapshot));
}

void Engine::buildReverb(double sampleRate, const IParameterSet& parameters, const ISpatialProcessorFactory& factory,
                         const IReverbFilterFactory& filterFactory, const std::string& dataFolder)
{
    const auto b = static_cast<std::uint64_t>(blockSize);
    const IOutputFormat& format = snapshot->getOutputFormat();
    std::unique_ptr<IReverbFilter> filter;
    // Cuts the rate to whole hertz for the filter, so 44100.5 becomes 44100.0; the reverb
    // processors below still get the rate as given.
    const double wholeRate = static_cast<double>(static_cast<std::int64_t>(sampleRate));
    filterFactory.create(filter, wholeRate, b, std::make_unique<ReverbImpulseResponse>(fileReader), dataFolder,
                         snapshot->getRoomType());
    // Same order of cases as for the direct path, so both write the same output format and can be
    // added.
    if (format.isAmbisonics() && format.isAmbix())
        factory.createAmbixReverb(reverb, b, sampleRate, parameters, std::move(filter));
    else if (format.isAmbisonics())
        factory.createFumaReverb(reverb, b, sampleRate, parameters, std::move(filter));
    else if (format.isSpeakerLayout())
        factory.createSpeakerReverb(reverb, b, sampleRate, parameters, std::move(filter));
    else
        factory.createBinauralReverb(reverb, b, sampleRate, parameters, std::move(filter), reverbDistanceGain);
}

void Engine::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    const auto frames = input.getNumFrames();
    const auto b = static_cast<std::uint64_t>(blockSize);

    // Every input frame is queued before any output frame is written, so input and
    // output may be the same memory.
    inputRings.push(input, frames);
    // A single test is enough: fewer than B frames are left from earlier calls and at most B are
    // added, so two full blocks never wait. Between calls both ring sets together hold B frames.
    // With B = 512 and calls of 300, the second call finds 600 queued, renders 512 and keeps 88,
    // while the output goes from 212 to 724 and, after the pop, to 424.
    if (inputRings.size() >= b) {
        // The stages below work in place, so the block still holds the processed samples of the
        // previous round.
        inputBlock.clear();
        inputRings.pop(inputBlock, b);
        inputFade->process(inputBlock);
        inputStage->process(inputBlock);
        spatialProcessor->process(inputBlock, directOutputBlock);
        if (reverb) {
            // The reverb renders the sum of a stereo source.
            if (inputChannels > 1) {
                // Sums into channel 0 without halving, so 0.25 and 0.5 give 0.75. This must come
                // after the direct processor, which needs the two channels still separate.
                float* mono = inputBlock.getChannel(0);
                const float* second = inputBlock.getChannel(1);
                for (std::uint64_t i = 0; i < b; ++i)
                    mono[i] += second[i];
            }
            reverb->process(inputBlock, reverbOutputBlock);
            directOutputBlock.add(reverbOutputBlock);
        }
        outputRings.push(directOutputBlock, b);
    }
    outputRings.pop(output, frames);
}

// Read from the frozen snapshot, so it keeps matching the blocks and rings sized from it.
std::uint64_t Engine::getNumOutputChannels() const { return outputChannelsOf(*snapshot); }

} // namespace halvox
