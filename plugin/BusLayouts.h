#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace halvox {

using ChannelPair = std::pair<std::int32_t, std::int32_t>; // (inputs, outputs)

// The (inputs, outputs) channel counts the VST3 build accepts, built once.
const std::vector<ChannelPair>& acceptedChannelPairs();


} // namespace halvox
