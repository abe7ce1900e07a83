#pragma once

#include "engine/ISpatialProcessorFactory.h"

namespace halvox::velk {

// Output scale of the direct path and level and delay of the reflections, per output kind.
struct SpatialOutputConstants {
    float outputScale;
    float reflectionLevel;
};
inline constexpr SpatialOutputConstants ambisonicOutput{0.54325f, 0.627965f};
inline constexpr SpatialOutputConstants speakerOutput{1.8f, 1.75f};
// The Ambisonic reverbs play 8 dB below the response; the loudspeaker reverb at its level.
inline constexpr float ambisonicReverbGain = 0.398107f;
inline constexpr float speakerReverbGain = 1.0f;

// The engine's processors for every output kind. Stateless: every operation builds what it
// needs on its own stack and destroys the snapshot it was given before it returns.
class SpatialProcessorFactory : public ISpatialProcessorFactory {
public:
    void createBinauralProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                 double sampleRate, Snapshot snapshot, const ISpatialParameterSetView& view,
                                 const boost::any& clarity, const IHrir& hrir) const override;
    void createAmbixProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                              Snapshot snapshot, const ISpatialParameterSetView& view,
                              std::size_t hrirLength) const override;
    void createFumaProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                             Snapshot snapshot, const ISpatialParameterSetView& view,
                             std::size_t hrirLength) const override;
    void createSpeakerProcessor(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize,
                                double sampleRate, Snapshot snapshot,
                                const ISpatialParameterSetView& view) const override;
    void createBinauralReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                              const IReverbParameterView& view, std::unique_ptr<IReverbFilter> filter,
                              ReverbDistanceLaw distanceLaw) const override;
    void createAmbixReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                           const IParameterSet& parameters, std::unique_ptr<IReverbFilter> filter) const override;
    void createFumaReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                          const IParameterSet& parameters, std::unique_ptr<IReverbFilter> filter) const override;
    // Throws std::out_of_range "unsupported format" when the set's format has no layout.
    void createSpeakerReverb(std::unique_ptr<ISpatialProcessor>& out, std::uint64_t blockSize, double sampleRate,
                             const IParameterSet& parameters, std::unique_ptr<IReverbFilter> filter) const override;
    void createInputProcessor(std::unique_ptr<IInPlaceProcessor>& out, std::uint64_t blockSize, double sampleRate,
                              std::uint64_t inputChannels, const IInputParameterSetView& view,
                              bool binaural) const override;
};

} // namespace halvox::velk
