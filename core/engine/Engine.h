#pragma once

#include "data/FileReader.h"
#include "data/IHrir.h"
#include "engine/ISpatialProcessorFactory.h"
#include "engine/Processors.h"
#include "engine/RingBufferSet.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace halvox {

// Renders one source for one fixed configuration: block size B, sample rate, input count
// and the structural values frozen when it was built. Host frames are queued in rings and
// processed B at a time; the output lags the input by exactly B frames. A call must carry
// at most B frames (the engine manager cuts longer host blocks).
class Engine : public velk::IEngine {
public:
    // Keeps none of its arguments except the fade; what it builds from them it owns. The
    // parameter set, the clarity holder and the HRIR set must outlive the engine.
    Engine(int blockSize, double sampleRate, std::uint64_t inputChannels, const velk::IParameterSet& parameters,
           const boost::any& clarity, const velk::ISpatialProcessorFactory& processorFactory,
           const velk::IReverbFilterFactory& reverbFilterFactory, const velk::IHrir& hrir,
           const std::string& dataFolder, std::unique_ptr<velk::IFade> inputFade,
           std::shared_ptr<const velk::IHrir> hrirOwner = {});

    void process(const velk::MultichannelBuffer& input, velk::MultichannelBuffer& output) override;
    std::uint64_t getNumOutputChannels() const override;

private:
    void buildSpatialProcessor(double sampleRate, const velk::IParameterSet& parameters, const boost::any& clarity,
                               const velk::ISpatialProcessorFactory& factory, const velk::IHrir& hrir);
    void buildReverb(double sampleRate, const velk::IParameterSet& parameters,
                     const velk::ISpatialProcessorFactory& factory, const velk::IReverbFilterFactory& filterFactory,
                     const std::string& dataFolder);

    // Keeps the HRIR set of this engine's rate alive (declared first, so it outlives the
    // processors that read it) while another instance may load another rate.
    std::shared_ptr<const velk::IHrir> hrirOwner;
    const std::int64_t blockSize;
    const std::uint64_t inputChannels;
    std::unique_ptr<velk::IInPlaceProcessor> inputStage;
    std::unique_ptr<velk::ISpatialProcessor> spatialProcessor;
    std::unique_ptr<velk::ISpatialProcessor> reverb;
    std::unique_ptr<velk::IFade> inputFade;
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    velk::MultichannelBuffer inputBlock;
    velk::MultichannelBuffer directOutputBlock;
    velk::MultichannelBuffer reverbOutputBlock;
    velk::RingBufferSet inputRings;
    velk::RingBufferSet outputRings;
    velk::FileReader fileReader; // the reverb's room response reads through it
};

} // namespace halvox
