#include "engine/EngineFactory.h"

#include "engine/Engine.h"
#include "engine/Fade.h"
#include "engine/XFadedEngine.h"
#include "templates/Sleep.h"

#include <utility>

namespace halvox {

using namespace velk;

EngineFactory::EngineFactory(std::int64_t fadeLengthMs, std::unique_ptr<ISpatialProcessorFactory> processorFactory,
                             std::unique_ptr<IReverbFilterFactory> reverbFilterFactory, IHrir& hrir,
                             const IParameterSet& parameters, const boost::any& clarity)
    : processorFactory(std::move(processorFactory)), reverbFilterFactory(std::move(reverbFilterFactory)), hrir(hrir),
      fadeLengthMs(fadeLengthMs), parameters(parameters), clarity(clarity)
{
}

void EngineFactory::create(std::unique_ptr<IEngine>& out, std::uint64_t blockSize, double sampleRate,
                           std::uint64_t inputChannels, const std::string& dataFolder)
{
    // The engine reads the immutable set of its own rate, never the shared one, so a load
    // at another rate by another instance cannot change what it reads.
    std::shared_ptr<const IHrir> set = hrir.loadSet(static_cast<int>(sampleRate), dataFolder);
    auto fade = std::make_unique<Fade>(fadeLengthMs, static_cast<std::uint64_t>(sampleRate), 0.0f, 1.0f);
    const IHrir& setRef = *set;
    out = std::make_unique<Engine>(static_cast<int>(blockSize), sampleRate, inputChannels, parameters, clarity,
                                   *processorFactory, *reverbFilterFactory, setRef, dataFolder, std::move(fade),
                                   std::move(set));
}

void EngineFactory::createCrossfaded(std::unique_ptr<IEngine>& out, std::shared_ptr<IEngine> running,
                                     std::uint64_t blockSize, double sampleRate, std::uint64_t inputChannels,
                                     const std::string& dataFolder)
{
    std::unique_ptr<IEngine> fresh;
    create(fresh, blockSize, sampleRate, inputChannels, dataFolder);
    out = std::make_unique<XFadedEngine>(std::move(running), std::move(fresh), blockSize, sampleRate,
                                         crossfadeLengthMs, std::make_unique<tamb::Sleep>(), [] {}, FadeFactory{});
}

} // namespace halvox
