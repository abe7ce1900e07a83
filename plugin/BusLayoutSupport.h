#pragma once

#include "plugin/BusLayouts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace halvox {

// The 25 output channel sets the AAX build accepts, in order, built once.
const std::vector<juce::AudioChannelSet>& acceptedOutputChannelSets();

// The AAX rule: mono or stereo in, one of the accepted output sets out.
bool isSupportedBusLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

// The answer to isBusesLayoutSupported: AAX checks the channel sets, an AudioUnit Korvo
// takes everything, every other wrapper (the VST3 build) checks (inputs, outputs) against
// the accepted pairs.
bool isBusesLayoutSupported(const juce::AudioProcessor::BusesLayout& layout,
                            juce::AudioProcessor::WrapperType wrapperType, int edition,
                            const std::vector<ChannelPair>& acceptedPairs);

} // namespace halvox
