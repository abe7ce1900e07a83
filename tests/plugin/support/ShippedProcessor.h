#pragma once

// The shipped processor (its own engine parts) reading a data folder of generated files.

#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "data/DataFileFixtures.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace halvox::test {

class ShippedProcessor : public HalvoxAudioProcessor {
public:
    explicit ShippedProcessor(std::string folder)
        : HalvoxAudioProcessor("Halvox Korvo 2", &acceptedChannelPairs(), 0, &velk::roomTypeDictionary, nullptr),
          folder(std::move(folder))
    {
    }

protected:
    std::string getDataDirectory() const override { return folder; }

private:
    std::string folder;
};

// The six data files: those the test run generated (HALVOX_TEST_DATA_DIR), else generated
// here once per process into a temporary folder.
inline const std::string& generatedDataFolder()
{
    static const std::string folder = [] {
        const char* given = std::getenv("HALVOX_TEST_DATA_DIR");
        if (given != nullptr && juce::File(given).getChildFile("HVXdata121.dat").existsAsFile())
            return std::string(given);
        static TempFolder generated;
        juce::ChildProcess builder;
        if (builder.start(juce::StringArray{HALVOX_HVXDATA, juce::String(generated.str())})) {
            builder.readAllProcessOutput();
            builder.waitForProcessToFinish(300000);
        }
        return generated.str();
    }();
    return folder;
}

} // namespace halvox::test
