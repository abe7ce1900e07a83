#include "support/HostWrites.h"
#include "support/MouseEvents.h"
#include "support/PictureFile.h"
#include "support/WindowProcessor.h"

#include "formats/SpeakerLayouts.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace halvox;

void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

bool runLoopUntil(const std::function<bool()>& done, int limitMs = 2000)
{
    for (int waited = 0; !done(); waited += 10) {
        if (waited > limitMs)
            return false;
        runLoop(10);
    }
    return true;
}

// The window on the virtual display, typed into as a user types: a click opens a box's
// editor, every key goes through the window's peer to the focused editor, Return commits.
// What a box drops or keeps happens on the way of those keys, so no text is set directly.
class ValueBoxTyping : public ::testing::Test {
protected:
    ValueBoxTyping()
    {
        boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory");
        editor = processor.openEditor();
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        runLoop(150);
    }
    ~ValueBoxTyping() override
    {
        processor.editorBeingDeleted(editor);
        delete editor;
    }

    HalvoxKorvoControl& panel() { return editor->getPanel(); }
    void hostSets(const juce::String& key, float value)
    {
        test::hostSets(processor, key, value);
        editor->timerCallback();
    }
    float valueOf(const juce::String& key)
    {
        auto& p = test::parameterByKey(processor, key);
        return p.convertFrom0to1(p.getValue());
    }

    // A click on the label opens its editor with the whole text selected; the keys replace it.
    juce::TextEditor* startTyping(juce::Label& label, const juce::String& keys)
    {
        // Straight to the label: the warning overlay of an unprepared processor covers it.
        const juce::Point<float> centre = label.getLocalBounds().getCentre().toFloat();
        juce::Component& target = label;
        target.mouseDown(test::mouseEvent(label, centre, juce::ModifierKeys::leftButtonModifier, centre));
        target.mouseUp(test::mouseEvent(label, centre, juce::ModifierKeys::leftButtonModifier, centre));
        juce::TextEditor* box = label.getCurrentTextEditor();
        if (box == nullptr || !runLoopUntil([box] { return box->hasKeyboardFocus(false); }))
            return nullptr;
        auto* peer = editor->getPeer();
        for (const juce::juce_wchar c : keys)
            peer->handleKeyPress(juce::KeyPress(0, juce::ModifierKeys(), c));
        return box;
    }
    // Types the keys and Return; true once the label has taken the text back.
    bool type(juce::Label& label, const juce::String& keys)
    {
        if (startTyping(label, keys) == nullptr)
            return false;
        editor->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        return runLoopUntil([&label] { return !label.isBeingEdited(); });
    }

    struct Case {
        const char* keys;
        float value;       // of the parameter after Return
        const char* shown; // the box's text after Return
    };
    void typeEach(juce::Label& label, const char* key, float start, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + " typed \"" + c.keys + "\"");
            hostSets(key, start);
            ASSERT_TRUE(type(label, c.keys)) << "no editor took the keys";
            EXPECT_NEAR(valueOf(key), c.value, 1e-4f);
            EXPECT_EQ(label.getText(), juce::String(c.shown));
        }
    }

    test::WindowProcessor processor;
    korvo::AudioProcessorEditorKorvo* editor = nullptr;
};

// The LFE knob words its bottom "-inf"; typed back, in any case, it is that bottom. A text
// without a number leaves the gain where it was.
TEST_F(ValueBoxTyping, GainBoxReadsEveryTypedKey)
{
    // A loudspeaker layout with an LFE channel enables the knob.
    auto& combo = panel().outputCombo;
    for (int i = 0; i < combo.getNumItems() && !panel().lfeGain.getSlider().isEnabled(); ++i) {
        const int id = combo.getItemId(i);
        if (id >= 21 && velk::speakerLayoutHasLfe(id))
            combo.setSelectedId(id, juce::sendNotificationSync);
    }
    ASSERT_TRUE(panel().lfeGain.getSlider().isEnabled());
    typeEach(panel().lfeGain.getTextBox().getLabel(), "LfeGain", -12.0f,
             {{"4,5", 4.5f, "4.5"},
              {"2x5", 2.0f, "2.0"},
              {"1e9", 24.0f, "24.0"},
              {"-inf", -96.0f, "-inf"},
              {"-INF", -96.0f, "-inf"},
              {"-6.5 dB", -6.5f, "-6.5"},
              {"abc", -12.0f, "-12.0"},
              {"-", -12.0f, "-12.0"}});
}

TEST_F(ValueBoxTyping, DistanceBoxReadsEveryTypedKey)
{
    panel().polarToggle.triggerClick(); // the distance slider works in polar coordinates
    runLoop(60);
    ASSERT_TRUE(panel().distance.getSlider().isEnabled());
    typeEach(panel().distance.getTextBox().getLabel(), "Distance", 3.0f,
             {{"4,5", 4.5f, "4.50"},
              {"2x5", 2.0f, "2.00"},
              {"1e9", 30.0f, "30.00"},
              {"1,25e1", 12.5f, "12.50"},
              {"-inf", 0.1f, "0.10"},
              {"0", 0.1f, "0.10"},
              {"x", 3.0f, "3.00"},
              {",", 3.0f, "3.00"}});
}

// The pad's X box at y = z = 0: any |x| from 0.1 to 30 m is a position it takes.
TEST_F(ValueBoxTyping, PadBoxReadsEveryTypedKey)
{
    ASSERT_TRUE(panel().xyPad.isCartesianEnabled());
    hostSets("Y", 0.0f);
    hostSets("Z", 0.0f);
    juce::Label* x = nullptr;
    for (auto* child : panel().xyPad.getChildren())
        if (child->getName() == "labelX")
            x = dynamic_cast<juce::Label*>(child);
    ASSERT_NE(x, nullptr);
    typeEach(*x, "X", 5.0f,
             {{"4,5", 4.5f, "4.50"},
              {"2x5", 2.0f, "2.00"},
              {"1e9", 30.0f, "30.00"},
              {"-inf", -30.0f, "-30.00"},
              {"-Inf", -30.0f, "-30.00"},
              {"-2,75", -2.75f, "-2.75"},
              {"abc", 5.0f, "5.00"},
              {"0", 5.0f, "5.00"}}); // the listener's own place: refused
}

// What the user sees while typing: every key stays in the box as typed.
TEST_F(ValueBoxTyping, TypedKeysStayVisibleInTheBox)
{
    processor.prepare(); // with the test run's data files the overlay is gone from the picture
    panel().polarToggle.triggerClick();
    runLoop(60);
    juce::Label& label = panel().distance.getTextBox().getLabel();
    juce::TextEditor* box = startTyping(label, "4,5x");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "4,5x");
    runLoop(60);
    const auto area = editor->getLocalArea(&panel(), panel().distance.getTextBox().getBounds().expanded(40, 12));
    editor->timerCallback();
    EXPECT_TRUE(test::writePicture(editor->createComponentSnapshot(area, true, 4.0f), "value-box-typed-keys.png"));
    editor->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runLoopUntil([&label] { return !label.isBeingEdited(); }));
    EXPECT_NEAR(valueOf("Distance"), 4.5f, 1e-4f);
}

} // namespace
