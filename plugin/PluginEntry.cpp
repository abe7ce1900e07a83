/*
 * Supplies the entry point through which JUCE creates each instance of the plug-in; the caller
 * takes over the raw pointer and deletes it.
 */
#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"
#include "editor/window/PluginEditorKorvoFactory.h"

#include "rooms/VirtualAcoustics.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new halvox::HalvoxAudioProcessor("Halvox Korvo 2", &halvox::acceptedChannelPairs(), 0,
                                            &halvox::velk::roomTypeDictionary,
                                            std::make_unique<halvox::PluginEditorKorvoFactory>());
}
