/*
 * Gives tests a real processor with its editor open, and short ways to act as the host or the
 * window's timer. The processor is built first and the editor from it; teardown runs the other way
 * round.
 */
#pragma once

#include "editor/window/AudioProcessorEditorKorvo.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "support/EditorTestProcessor.h"
#include "support/HostWrites.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace halvox::test {

// The shipped processor (createPluginFilter) with its window open.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
    {
        // A named segment can outlive the process that made it, so one left by an earlier run is
        // removed before the processor is built.
        boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory");
        processor.reset(dynamic_cast<HalvoxAudioProcessor*>(createPluginFilter()));
        openEditor();
    }
    ~EditorFixture() override
    {
        editor.reset();
        processor.reset();
    }

    // A separate void function because ASSERT_NE returns from its caller, which a constructor does
    // not allow.
    void openEditor()
    {
        editor.reset(dynamic_cast<korvo::AudioProcessorEditorKorvo*>(processor->createEditor()));
        ASSERT_NE(editor, nullptr);
    }

    HalvoxKorvoControl& panel() { return editor->getPanel(); }
    const ParameterIds& ids() const { return processor->getParameterIds(); }

    juce::RangedAudioParameter& parameter(const juce::String& key) { return parameterByKey(*processor, key); }
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    void hostSets(const juce::String& key, float value) { test::hostSets(*processor, key, value); }
    float valueOf(const juce::String& key) { return parameter(key).convertFrom0to1(parameter(key).getValue()); }

    // The window's next timer tick.
    void tick() { editor->timerCallback(); }

    std::unique_ptr<HalvoxAudioProcessor> processor;
    std::unique_ptr<korvo::AudioProcessorEditorKorvo> editor;
};

} // namespace halvox::test
