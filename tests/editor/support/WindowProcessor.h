#pragma once

#include "editor/graph/FrequencyResponseGraphComponent.h"
#include "editor/window/AudioProcessorEditorKorvo.h"
#include "editor/window/PluginEditorKorvoFactory.h"
#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "rooms/VirtualAcoustics.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace halvox::test {

// The data files the test run generated (HALVOX_TEST_DATA_DIR); empty when there are none.
inline std::string testDataFolder()
{
    const char* given = std::getenv("HALVOX_TEST_DATA_DIR");
    if (given != nullptr && juce::File(given).getChildFile("HVXdata121.dat").existsAsFile())
        return given;
    return {};
}

// The shipped processor and window, reading the test run's data files. The window's
// graph reads its responses from the same folder.
class WindowProcessor : public HalvoxAudioProcessor {
public:
    WindowProcessor()
        : HalvoxAudioProcessor("Halvox Korvo 2", &acceptedChannelPairs(), 0, &velk::roomTypeDictionary,
                               std::make_unique<PluginEditorKorvoFactory>())
    {
        if (!folder.empty())
            FrequencyResponseGraphComponent::sharedHrirSet().load(48000, folder);
    }

    korvo::AudioProcessorEditorKorvo* openEditor()
    {
        return dynamic_cast<korvo::AudioProcessorEditorKorvo*>(createEditorIfNeeded());
    }

    // Stereo in and out, 48 kHz.
    void prepare()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        setBusesLayout(layout);
        setRateAndBufferSizeDetails(48000, 512);
        prepareToPlay(48000, 512);
    }

    const std::string folder = testDataFolder();

protected:
    std::string getDataDirectory() const override { return folder; }
};

} // namespace halvox::test
