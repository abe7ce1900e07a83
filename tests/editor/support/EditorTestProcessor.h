#pragma once

#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "rooms/VirtualAcoustics.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace halvox::test {

// A Korvo processor as the plug-in builds it, without an editor factory and never
// prepared: what the editor's pieces talk to.
inline std::unique_ptr<HalvoxAudioProcessor> makeEditorTestProcessor()
{
    return std::make_unique<HalvoxAudioProcessor>("Halvox Korvo 2", &acceptedChannelPairs(), 0,
                                                  &velk::roomTypeDictionary, nullptr);
}

// Stereo in, the given number of discrete channels out.
inline bool setOutputChannels(juce::AudioProcessor& processor, int outputs, int inputs = 2)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(inputs));
    layout.outputBuses.add(juce::AudioChannelSet::discreteChannels(outputs));
    return processor.setBusesLayout(layout);
}

// Lets the message thread deliver what other threads posted.
inline void runMessageLoop(int ms = 100) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

} // namespace halvox::test
