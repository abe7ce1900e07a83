#include "plugin/HalvoxAudioProcessor.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

namespace {

// Runs under a virtual X display: the window opens on the desktop and closes again while
// the processor keeps running.
TEST(EditorWindow, OpensOnTheDesktopAndClosesAgain)
{
    boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory");
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    processor->setPlayConfigDetails(2, 2, 48000, 480);
    processor->prepareToPlay(48000, 480);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        EXPECT_TRUE(editor->isOnDesktop());
        juce::AudioBuffer<float> buffer(2, 480);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
        editor->removeFromDesktop();
    }
    processor->releaseResources();
}

} // namespace
