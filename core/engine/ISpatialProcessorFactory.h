#pragma once

#include "data/IHrir.h"
#include "engine/Processors.h"
#include "parameters/IParameterSet.h"
#include "reverb/IReverbFilter.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace halvox::velk {

// The reverb distance law handed to the binaural reverb: (distance, distance scale) -> gain.
using ReverbDistanceLaw = std::function<float(float distance, float scale)>;

// Builds the per-format processors of an engine. Every operation takes over the snapshot
// it is given and destroys it before it returns; the views, the clarity holder (a
// boost::any holding an ExtraParameterSet) and the HRIR set must outlive the product.
class ISpatialProcessorFactory {
public:
    using Snapshot = std::unique_ptr<IParameterSet::IReloadParameterSet>;

    virtual ~ISpatialProcessorFactory() = default;

    // Direct path for binaural and two-channel stereo output.
    virtual void createBinauralProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                         double sampleRate, Snapshot snapshot, const ISpatialParameterSetView& view,
                                         const boost::any& clarity, const IHrir& hrir) const = 0;
    // Direct path for ambiX output.
    virtual void createAmbixProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                      double sampleRate, Snapshot snapshot, const ISpatialParameterSetView& view,
                                      std::size_t hrirLength) const = 0;
    // Direct path for FuMa output.
    virtual void createFumaProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                     double sampleRate, Snapshot snapshot, const ISpatialParameterSetView& view,
                                     std::size_t hrirLength) const = 0;
    // Direct path for loudspeaker layouts.
    virtual void createSpeakerProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                        double sampleRate, Snapshot snapshot,
                                        const ISpatialParameterSetView& view) const = 0;
    // Reverb for binaural and stereo output.
    virtual void createBinauralReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                      double sampleRate, const IReverbParameterView& view,
                                      std::unique_ptr<IReverbFilter> filter, ReverbDistanceLaw distanceLaw) const = 0;
    // Reverb for ambiX output.
    virtual void createAmbixReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                   double sampleRate, const IParameterSet& parameters,
                                   std::unique_ptr<IReverbFilter> filter) const = 0;
    // Reverb for FuMa output.
    virtual void createFumaReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                  double sampleRate, const IParameterSet& parameters,
                                  std::unique_ptr<IReverbFilter> filter) const = 0;
    // Reverb for loudspeaker layouts.
    virtual void createSpeakerReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                     double sampleRate, const IParameterSet& parameters,
                                     std::unique_ptr<IReverbFilter> filter) const = 0;
    // The input chain.
    virtual void createInputProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t blockSize,
                                      double sampleRate, std::uint64_t inputChannels,
                                      const IInputParameterSetView& view, bool binaural) const = 0;
};

} // namespace halvox::velk
