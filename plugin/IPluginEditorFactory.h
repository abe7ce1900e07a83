/*
 * Declares the interface that keeps code needing an editor window apart from the code that builds
 * one.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/any.hpp>

#include <memory>

namespace halvox {

namespace velk {
// Forward declarations are enough, because the signature below takes these types by reference
// only.
class IParameterSet;
}
class HalvoxAudioProcessorBase;
class IBoolValue;
class IPersistentPropertySet;

// Builds the editor window of one edition.
class IPluginEditorFactory {
public:
    virtual ~IPluginEditorFactory() = default;
    virtual void createEditor(std::unique_ptr<juce::AudioProcessorEditor>& out, HalvoxAudioProcessorBase& processor,
                              juce::AudioProcessorValueTreeState& state, velk::IParameterSet& parameters,
                              boost::any& clarity, IBoolValue& engineReady,
                              IPersistentPropertySet& properties) const = 0;
};

} // namespace halvox
