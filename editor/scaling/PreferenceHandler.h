#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace halvox {

class IPreferenceHandler {
public:
    virtual ~IPreferenceHandler() = default;
    virtual bool exists() const = 0;
    virtual float getScaleFactor() const = 0;
    virtual void setScaleFactor(float scale) = 0;
};

// The preferences file "preferences.xml" in "HalvoxKorvo2" under the folder of
// getPreferencesDirectory. Nothing is cached: every read and write goes to the file.
class PreferenceHandler : public IPreferenceHandler {
public:
    explicit PreferenceHandler(const juce::File& file);

    bool exists() const override { return file.exists(); }
    // The stored scale. A missing, damaged, empty or hostile file gives 1.0: only finite
    // values from the smallest to the largest window scale are taken.
    float getScaleFactor() const override;
    // Rewrites the whole file, making its missing folders first; a failed write is ignored.
    void setScaleFactor(float scale) override;

private:
    juce::File file;
};

// The folder "Orlem" in the user's application-data folder.
std::string getPreferencesDirectory();

// The process-wide handler, created on first use.
IPreferenceHandler& getPreferenceHandler();

} // namespace halvox
