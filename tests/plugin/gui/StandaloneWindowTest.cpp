#include "editor/window/AudioProcessorEditorKorvo.h"

#include "support/PanelControls.h"
#include "support/PanelLayout.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace halvox;
using R = juce::Rectangle<int>;

korvo::AudioProcessorEditorKorvo* findEditor(juce::Component& c)
{
    if (auto* editor = dynamic_cast<korvo::AudioProcessorEditorKorvo*>(&c))
        return editor;
    for (auto* child : c.getChildren())
        if (auto* editor = findEditor(*child))
            return editor;
    return nullptr;
}

// The Standalone application's window, built here the way JUCE's Standalone application
// builds it (the same window class around the same processor, made as the Standalone
// wrapper makes it), so that its components can be reached: the editor below the title
// and notice bars inside the window's frame, every control where the layout table puts it.
// The screenshot test of the built application (in the host test program) crops the
// editor from the window at this place.
TEST(StandaloneWindow, ShowsTheEditorBelowItsBarsWithEveryControlInItsPlace)
{
    boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory");
    auto window = std::make_unique<juce::StandaloneFilterWindow>(
        "Halvox Korvo 2",
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId), nullptr,
        false);
    window->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    ASSERT_NE(window->getPluginHolder(), nullptr);
    ASSERT_NE(window->getAudioProcessor(), nullptr);
    EXPECT_EQ(window->getAudioProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_NE(window->getContentComponent(), nullptr);
    auto* editor = findEditor(*window->getContentComponent());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 960);
    EXPECT_EQ(editor->getHeight(), 444);

    // Inside the frame, flush with its left and bottom edges: the title bar and the notice
    // bar are above it, nothing below.
    const auto frame = window->getBorderThickness();
    const R inWindow = window->getLocalArea(editor, editor->getLocalBounds());
    EXPECT_EQ(inWindow, R(frame.getLeft(), window->getHeight() - frame.getBottom() - 444, 960, 444));
    EXPECT_EQ(window->getWidth(), 960 + frame.getLeftAndRight());
    EXPECT_GE(inWindow.getY(), frame.getTop() + window->getTitleBarHeight());

    auto controls = test::controlsOf(editor->getPanel());
    for (const auto& [name, bounds] : test::panelLayout()) {
        ASSERT_EQ(controls.count(name), 1u) << name;
        EXPECT_EQ(window->getLocalArea(controls[name], controls[name]->getLocalBounds()),
                  bounds + inWindow.getPosition())
            << name;
    }
    EXPECT_EQ(controls.size(), test::panelLayout().size());

    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

} // namespace
