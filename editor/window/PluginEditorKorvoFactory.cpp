/*
 * Constructs the Korvo window and hands its ownership to the caller. The references are passed on
 * as raw pointers and references, so the objects behind them have to outlive the window.
 */
#include "editor/window/PluginEditorKorvoFactory.h"

#include "editor/window/AudioProcessorEditorKorvo.h"

namespace halvox {

void PluginEditorKorvoFactory::createEditor(std::unique_ptr<juce::AudioProcessorEditor>& out,
                                            HalvoxAudioProcessorBase& processor,
                                            juce::AudioProcessorValueTreeState& state,
                                            velk::IParameterSet& parameters, boost::any& clarity,
                                            IBoolValue& engineReady, IPersistentPropertySet& properties) const
{
    // The new window is constructed first; whatever out held before is destroyed only after that
    // succeeds.
    out = std::make_unique<korvo::AudioProcessorEditorKorvo>(processor, state, &parameters, &clarity, &engineReady,
                                                             &properties);
}

} // namespace halvox
