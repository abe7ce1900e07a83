/*
 * Lets a processor obtain its window through the factory interface, without depending on the
 * concrete editor class; the class adds no state of its own.
 */
#pragma once

#include "plugin/IPluginEditorFactory.h"

namespace halvox {

// Creates the Korvo window.
class PluginEditorKorvoFactory : public IPluginEditorFactory {
public:
    void createEditor(std::unique_ptr<juce::AudioProcessorEditor>& out, HalvoxAudioProcessorBase& processor,
                      juce::AudioProcessorValueTreeState& state, velk::IParameterSet& parameters,
                      boost::any& clarity, IBoolValue& engineReady,
                      IPersistentPropertySet& properties) const override;
};

} // namespace halvox
