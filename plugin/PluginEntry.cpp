#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "rooms/VirtualAcoustics.h"

namespace halvox {
namespace {

// The Korvo edition's window. JUCE's generic editor stands in for it for now.
class PluginEditorKorvoFactory : public IPluginEditorFactory {
public:
    void createEditor(std::unique_ptr<juce::AudioProcessorEditor>& out, HalvoxAudioProcessorBase& processor,
                      juce::AudioProcessorValueTreeState&, velk::IParameterSet&, boost::any&, IBoolValue&,
                      IPersistentPropertySet&) const override
    {
        out = std::make_unique<juce::GenericAudioProcessorEditor>(processor);
    }
};

} // namespace
} // namespace halvox

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new halvox::HalvoxAudioProcessor("Halvox Korvo 2", &halvox::acceptedChannelPairs(), 0,
                                            &halvox::velk::roomTypeDictionary,
                                            std::make_unique<halvox::PluginEditorKorvoFactory>());
}
