#pragma once

#include "engine/Processors.h"
#include "input/IInputProcessorComponentFactory.h"
#include "parameters/IParameterSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvox::velk {

// The per-source input chain, in place on the engine's input buffer: bass boost, occlusion,
// then air absorption by distance. The controls are read once per block, so every stage of a
// block sees the same values.
class InputProcessor : public IInPlaceProcessor {
public:
    static constexpr float minimumDistance = 0.1f;

    InputProcessor(std::uint64_t blockSize, double sampleRate, std::uint64_t channelCount,
                   const IInputParameterSetView* view, bool binaural, const IInputProcessorComponentFactory& factory);

    void process(MultichannelBuffer& buffer) override;

private:
    bool bassBoostOn = false;
    float occlusion = 0.0f;
    float distance = 0.0f;
    const IInputParameterSetView* view;
    std::vector<std::unique_ptr<IInPlaceProcessor>> stages;
};

} // namespace halvox::velk
