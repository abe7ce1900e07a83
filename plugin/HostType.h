#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace halvox {

// Every question about the host goes through here; ask JUCE's named checks of the
// result (isLogic(), isCubase() ...). Detection reads the host's file name, so callers
// on the audio thread ask once at prepare and keep the answer.
juce::PluginHostType getPluginHostType();

// For tests: the host that getPluginHostType reports from now on (nullopt: detect again).
void setPluginHostTypeOverride(std::optional<juce::PluginHostType::HostType> host);

// Sets the override for one scope.
class ScopedPluginHostType {
public:
    explicit ScopedPluginHostType(juce::PluginHostType::HostType host) { setPluginHostTypeOverride(host); }
    ~ScopedPluginHostType() { setPluginHostTypeOverride(std::nullopt); }
    ScopedPluginHostType(const ScopedPluginHostType&) = delete;
    ScopedPluginHostType& operator=(const ScopedPluginHostType&) = delete;
};

} // namespace halvox
