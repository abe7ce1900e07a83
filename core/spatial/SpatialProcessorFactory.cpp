/*
 * Assembles the processors for each output kind by choosing the component factories, constants and
 * parameter source that go into them. The Ambisonic and loudspeaker paths share one helper and
 * differ in the spatializer factory, the output constants and the delay offset; the two Ambisonic
 * reverbs share another. Each method assigns its out parameter only once the new object is
 * complete, so a constructor that throws leaves the previous processor in place. No method here
 * keeps state in the factory between calls.
 */
#include "spatial/SpatialProcessorFactory.h"

#include "ambisonics/AmbisonicSpatializerFactory.h"
#include "binaural/BinauralComponentFactory.h"
#include "binaural/BinauralProcessor.h"
#include "binaural/BinauralProcessorBuilder.h"
#include "binaural/FixedRampProcessor.h"
#include "convolution/ConvolutionFactory.h"
#include "filters/GenericBiquadFilterFactory.h"
#include "formats/SpeakerLayouts.h"
#include "input/InputProcessor.h"
#include "input/InputProcessorComponentFactory.h"
#include "reflections/Reflections.h"
#include "reverb/BinauralReverb.h"
#include "reverb/MultiSpeakerReverb.h"
#include "reverb/SpatialReverbProcessor.h"
#include "spatial/SpatialProcessor.h"
#include "speakers/SpeakerSetProcessorFactory.h"

#include <utility>

namespace halvox::velk {

namespace {

// Common to the AmbiX, FuMa and speaker processors. The snapshot must not be null: it is
// dereferenced for the reflections and again for the output format. The view is held by reference
// in the finished processor and has to outlive it.
void createSpatialProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                            ISpatialProcessorFactory::Snapshot snapshot, const ISpatialParameterSetView& view,
                            const SpatialOutputConstants& constants, std::uint64_t delayOffset,
                            const ISpatializerFactory& spatializers)
{
    std::unique_ptr<IReflections> reflections;
    // Built first because the processor takes ownership of the reflections in its constructor.
    // They use the same spatializer factory as the direct sound, so both are rendered for the same
    // kind of output.
    createReflections(reflections, blockSize, sampleRate, constants.reflectionLevel, delayOffset, *snapshot,
                      spatializers);
    out = std::make_unique<SpatialProcessor>(blockSize, sampleRate, constants.outputScale, view,
                                             snapshot->getOutputFormat(), spatializers, std::move(reflections));
}

// Wraps the out-parameter call so that callers can hold the snapshot in a const local.
ISpatialProcessorFactory::Snapshot snapshotOf(const IParameterSet& parameters)
{
    ISpatialProcessorFactory::Snapshot snapshot;
    parameters.createReloadParameterSet(snapshot);
    return snapshot;
}

// Common to the AmbiX and FuMa reverbs. The snapshot supplies just the output format, while
// parameters itself is passed as the view that the reverb reads in each block, so parameters must
// outlive the reverb.
void createAmbisonicReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                           const IParameterSet& parameters, std::unique_ptr<IReverbFilter> filter,
                           const ISpatializerFactory& spatializers)
{
    const auto snapshot = snapshotOf(parameters);
    const ConvolutionFactory convolutions;
    const GenericBiquadFilterFactory filters;
    out = std::make_unique<SpatialReverbProcessor>(blockSize, sampleRate, ambisonicReverbGain,
                                                   snapshot->getOutputFormat(), parameters, spatializers,
                                                   convolutions, filters, std::move(filter));
}

} // namespace

void SpatialProcessorFactory::createBinauralProcessor(std::unique_ptr<ISpatialProcessor>& out,
                                                      std::uint64_t blockSize, double sampleRate, Snapshot snapshot,
                                                      const ISpatialParameterSetView& view,
                                                      const boost::any& clarity, const IHrir& hrir) const
{
    // Read before the snapshot is moved into the builder below; afterwards the pointer is empty
    // and could not be dereferenced.
    const bool performanceMode = snapshot->isPerformanceMode();
    // The binaural path replaces whole responses on the audio thread whenever the source or the
    // head moves, which the uniform convolution does cheapest.
    const BinauralProcessorBuilder builder(
        static_cast<float>(sampleRate), blockSize, view, clarity, hrir, std::move(snapshot),
        std::make_unique<BinauralComponentFactory>(),
        std::make_unique<ConvolutionFactory>(ConvolutionFactory::Partitioning::Uniform));
    // The view goes to both the builder and the processor, so the two work from the same
    // parameters.
    out = std::make_unique<BinauralProcessor>(blockSize, performanceMode, view, builder, FixedRampProcessorFactory());
}

void SpatialProcessorFactory::createAmbixProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                                   double sampleRate, Snapshot snapshot,
                                                   const ISpatialParameterSetView& view, std::size_t hrirLength) const
{
    // The choice of this factory is what separates the method from its FuMa counterpart. The HRIR
    // length is passed on as the delay offset of the reflections, and the output constants are the
    // Ambisonic ones.
    const AmbixSpatializerFactory spatializers;
    createSpatialProcessor(out, blockSize, sampleRate, std::move(snapshot), view, ambisonicOutput, hrirLength,
                           spatializers);
}

void SpatialProcessorFactory::createFumaProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                                  double sampleRate, Snapshot snapshot,
                                                  const ISpatialParameterSetView& view, std::size_t hrirLength) const
{
    // The same call as for AmbiX with another spatializer factory; a change to the constants or
    // the delay offset in one method usually belongs in the other as well.
    const FumaSpatializerFactory spatializers;
    createSpatialProcessor(out, blockSize, sampleRate, std::move(snapshot), view, ambisonicOutput, hrirLength,
                           spatializers);
}

void SpatialProcessorFactory::createSpeakerProcessor(std::unique_ptr<ISpatialProcessor>& out,
                                                     std::uint64_t blockSize, double sampleRate, Snapshot snapshot,
                                                     const ISpatialParameterSetView& view) const
{
    const SpeakerSetProcessorFactory spatializers;
    // No HRIR length comes in for loudspeakers, so the reflections get a delay offset of 0,
    // together with the speaker output constants.
    createSpatialProcessor(out, blockSize, sampleRate, std::move(snapshot), view, speakerOutput, 0, spatializers);
}

void SpatialProcessorFactory::createBinauralReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                                   double sampleRate, const IReverbParameterView& view,
                                                   std::unique_ptr<IReverbFilter> filter,
                                                   ReverbDistanceLaw distanceLaw) const
{
    // The partition count and upsampling factor are taken from the filter here, while this
    // function still owns it; the next statement moves it into the reverb. The filter must
    // therefore not be null. The convolution factory uses its default partitioning, unlike the
    // binaural processor's, which asks for the uniform one.
    const BinauralReverbBuilder builder(static_cast<float>(sampleRate), blockSize, filter->getNumPartitions(),
                                        filter->getUpsamplingFactor(), view,
                                        std::make_unique<GenericBiquadFilterFactory>(),
                                        std::make_unique<ConvolutionFactory>());
    out = std::make_unique<BinauralReverb>(blockSize, view, builder, std::move(filter), std::move(distanceLaw));
}

void SpatialProcessorFactory::createAmbixReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                                double sampleRate, const IParameterSet& parameters,
                                                std::unique_ptr<IReverbFilter> filter) const
{
    // The temporary spatializer factory lives until the end of this full expression, which covers
    // the whole construction of the reverb.
    createAmbisonicReverb(out, blockSize, sampleRate, parameters, std::move(filter), AmbixSpatializerFactory());
}

void SpatialProcessorFactory::createFumaReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                               double sampleRate, const IParameterSet& parameters,
                                               std::unique_ptr<IReverbFilter> filter) const
{
    createAmbisonicReverb(out, blockSize, sampleRate, parameters, std::move(filter), FumaSpatializerFactory());
}

void SpatialProcessorFactory::createSpeakerReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                                  double sampleRate, const IParameterSet& parameters,
                                                  std::unique_ptr<IReverbFilter> filter) const
{
    // Kept in a local because the format is read through it on the next line; parameters itself is
    // what the reverb receives as its view.
    const auto snapshot = snapshotOf(parameters);
    // The output format decides the speaker list, so this reverb needs no spatializer factory, in
    // contrast to the Ambisonic ones.
    const auto& speakers = speakerLayoutSpeakers(snapshot->getOutputFormat().getFormat());
    const ConvolutionFactory convolutions;
    const GenericBiquadFilterFactory filters;
    out = std::make_unique<MultiSpeakerReverb>(blockSize, sampleRate, speakerReverbGain, parameters, convolutions,
                                               filters, std::move(filter), speakers);
}

void SpatialProcessorFactory::createInputProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t blockSize,
                                                   double sampleRate, std::uint64_t inputChannels,
                                                   const IInputParameterSetView& view, bool binaural) const
{
    // A local is passed by reference, so the component factory exists only until this method
    // returns.
    const InputProcessorComponentFactory components;
    out = std::make_unique<InputProcessor>(blockSize, sampleRate, inputChannels, &view, binaural, components);
}

} // namespace halvox::velk
