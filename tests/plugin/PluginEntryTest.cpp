/*
 * Creates the processor through the plugin entry functions, once for each of three wrapper types
 * and once directly, and checks its edition, channel counts and that its editor can be opened
 * repeatedly.
 */
#include "plugin/HalvoxAudioProcessor.h"

#include "support/ProcessorRig.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <gtest/gtest.h>

namespace {

using namespace halvox;

// The wrappers create the processor through createPluginFilter; what a wrapper changes is
// reached through the wrapper type it sets first, here without the wrapper itself.
TEST(PluginEntry, EveryWrapperGetsTheKorvoProcessor)
{
    test::removeHeadRotationSegment();
    for (auto type : {juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AAX,
                      juce::AudioProcessor::wrapperType_Standalone}) {
        std::unique_ptr<juce::AudioProcessor> made = juce::createPluginFilterOfType(type);
        // The cast gives null if the entry function made another class, so it is asserted before
        // the processor is used.
        auto* processor = dynamic_cast<HalvoxAudioProcessor*>(made.get());
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(processor->wrapperType, type);
        EXPECT_EQ(processor->getName(), "Halvox Korvo 2");
        EXPECT_EQ(processor->getEdition(), 0);
        // Compares addresses: the processor has to refer to the shared Korvo object, not to a
        // copy.
        EXPECT_EQ(&processor->getParameterIds(), getParameterIdsForEdition(0));
        EXPECT_EQ(processor->getTotalNumInputChannels(), 2);
        EXPECT_EQ(processor->getTotalNumOutputChannels(), 16);
        EXPECT_TRUE(processor->hasEditor());
    }
    // This setting is process-wide and would otherwise keep the last type of the loop for later
    // tests.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}

TEST(PluginEntry, EditorOpensAndClosesAnyNumberOfTimes)
{
    test::removeHeadRotationSegment();
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    for (int i = 0; i < 3; ++i) {
        // Each editor is destroyed at the end of its round, before the next is made and while the
        // processor still lives; later rounds would meet anything it left behind.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getAudioProcessor(), processor.get());
        EXPECT_GT(editor->getWidth(), 0);
    }
}

} // namespace
