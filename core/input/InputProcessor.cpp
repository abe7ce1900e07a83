/*
 * Reads the controls into members at the start of a block and then runs the stages over the buffer
 * in order. The stages hold the addresses of those members, so the reads must come first and the
 * object must stay where it was built.
 */
#include "input/InputProcessor.h"

#include <algorithm>
#include <stdexcept>

namespace halvox::velk {

InputProcessor::InputProcessor(std::uint64_t blockSize, double sampleRate, std::uint64_t channelCount,
                               const IInputParameterSetView* v, bool binaural,
                               const IInputProcessorComponentFactory& factory)
    : view(v)
{
    if (!view)
        throw std::invalid_argument("input chain needs its parameter view");
    std::unique_ptr<IInPlaceProcessor> bass, occlusionStage, air;
    factory.createBassBoost(bass, blockSize, sampleRate, channelCount, &bassBoostOn, binaural);
    factory.createOcclusion(occlusionStage, sampleRate, channelCount, &occlusion);
    factory.createAirFilter(air, sampleRate, channelCount, &distance);
    // A stage the factory left null is skipped, and the others keep their order.
    for (auto* stage : {&bass, &occlusionStage, &air})
        if (*stage)
            stages.push_back(std::move(*stage));
}

void InputProcessor::process(MultichannelBuffer& buffer)
{
    bassBoostOn = view->isBassBoostEnabled();
    occlusion = view->getOcclusion();
    // A distance of 3 at scale 0 gives 0.1, at scale 2 it gives 6.
    distance = std::max(view->getDistance() * view->getDistanceScale(), minimumDistance);
    for (auto& stage : stages)
        stage->process(buffer);
}

} // namespace halvox::velk
