#pragma once

#include "data/IHrir.h"
#include "engine/ISpatialProcessorFactory.h"
#include "engine/Processors.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace halvox {

// Builds may run on several threads at once (a prepare and the engine manager's worker):
// whatever a build reads besides the thread-safe parameter set and HRIR set comes in as an
// argument that the caller owns for the length of the call. The data folder is read during
// the build only.
class IEngineFactory {
public:
    virtual ~IEngineFactory() = default;
    virtual void create(std::unique_ptr<velk::IEngine>& out, std::uint64_t blockSize, double sampleRate,
                        std::uint64_t inputChannels, const std::string& dataFolder) = 0;
    // A new engine that takes over from the running one with a cross-fade.
    virtual void createCrossfaded(std::unique_ptr<velk::IEngine>& out, std::shared_ptr<velk::IEngine> running,
                                  std::uint64_t blockSize, double sampleRate, std::uint64_t inputChannels,
                                  const std::string& dataFolder) = 0;
};

class EngineFactory : public IEngineFactory {
public:
    // The cross-fade from a running engine always takes this long.
    static constexpr std::int64_t crossfadeLengthMs = 100;

    // The HRIR set, the parameter set and the clarity holder are not owned and must outlive
    // the factory and every engine it builds.
    EngineFactory(std::int64_t fadeLengthMs, std::unique_ptr<velk::ISpatialProcessorFactory> processorFactory,
                  std::unique_ptr<velk::IReverbFilterFactory> reverbFilterFactory, velk::IHrir& hrir,
                  const velk::IParameterSet& parameters, const boost::any& clarity);

    // Loads the HRIR set for the rate from the folder first; throws what loading or
    // building throws.
    void create(std::unique_ptr<velk::IEngine>& out, std::uint64_t blockSize, double sampleRate,
                std::uint64_t inputChannels, const std::string& dataFolder) override;
    void createCrossfaded(std::unique_ptr<velk::IEngine>& out, std::shared_ptr<velk::IEngine> running,
                          std::uint64_t blockSize, double sampleRate, std::uint64_t inputChannels,
                          const std::string& dataFolder) override;

private:
    std::unique_ptr<velk::ISpatialProcessorFactory> processorFactory;
    std::unique_ptr<velk::IReverbFilterFactory> reverbFilterFactory;
    velk::IHrir& hrir;
    const std::int64_t fadeLengthMs;
    const velk::IParameterSet& parameters;
    const boost::any& clarity;
};

} // namespace halvox
