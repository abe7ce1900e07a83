/*
 * Drives the editor's controls as a user would and compares what the host receives with an exact
 * list of begin, value and end events. The fixture supplies the processor and its editor, and a
 * recorder on the processor collects the events until a test takes them. Changes made with
 * hostSets stand for host automation; a following tick brings them to the controls, and a take in
 * between or afterwards discards their events so that the next comparison holds only the user's
 * action. The later tests cover gestures that are cut short and the mapping from controls to
 * parameter indices.
 */
#include "support/EditorFixture.h"
#include "support/ParameterRecorder.h"
#include "support/MouseDrags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace halvox;
using Events = std::vector<std::string>;

class EditorGestures : public test::EditorFixture {
protected:
    // One refresh before each test brings the controls in line with the parameters. The recorder
    // is a member, so it already exists when this body runs.
    EditorGestures() { tick(); }

    // A real click: JUCE toggles the button on the message thread.
    void click(juce::Button& b)
    {
        // triggerClick only posts a message, so the button has not changed when it returns. The
        // message loop must run before a test looks at the events.
        b.triggerClick();
        test::runMessageLoop(60);
    }

    // Declared in the derived class, so it is destroyed before the fixture's own members, among
    // them the processor it refers to if that lives there.
    test::ParameterRecorder recorder{*processor};
};

// The full sequence for one change with a single value event; gesture("Bypass") is "begin Bypass",
// "value Bypass", "end Bypass".
Events gesture(const std::string& key) { return {"begin " + key, "value " + key, "end " + key}; }

TEST_F(EditorGestures, SliderActionsReachTheHostAsCompleteGestures)
{
    auto& occlusion = panel().occlusion;
    auto& knob = occlusion.getSlider();

    // An upward drag of 26 pixels. It may write several values on the way, so the events are
    // folded before they are compared with a gesture that has one.
    test::dragOn(knob, {18, 30}, {18, 4});
    EXPECT_EQ(test::ParameterRecorder::folded(recorder.take()), gesture("Occlusion"));
    EXPECT_GT(valueOf("Occlusion"), 0.0f);

    // Typing a value has no mouse-down or mouse-up to frame it, yet the host must still see a
    // begin and an end around the single write. The same goes for the wheel below.
    occlusion.getTextBox().getLabel().setText("0.25", juce::sendNotificationSync);
    EXPECT_EQ(recorder.take(), gesture("Occlusion"));
    EXPECT_NEAR(valueOf("Occlusion"), 0.25f, 1e-4f);

    juce::MouseWheelDetails wheel{0.0f, 0.5f, false, false, false};
    knob.mouseWheelMove(test::mouseEvent(knob, {18, 18}, {}, {18, 18}), wheel);
    EXPECT_EQ(recorder.take(), gesture("Occlusion"));

    // The wheel and the text have left the knob away from 0, so the return to the default is a
    // real change.
    knob.mouseDoubleClick(test::mouseEvent(knob, {18, 18}, test::leftButton, {18, 18}, 2));
    EXPECT_EQ(recorder.take(), gesture("Occlusion"));
    EXPECT_EQ(valueOf("Occlusion"), 0.0f);
}

TEST_F(EditorGestures, AltClickAndDoubleClickReturnAWallToItsDefault)
{
    // The wall knobs are enabled only while this switch is on, and the knob learns of it at the
    // tick. Without both steps the clicks below would meet a disabled slider.
    hostSets("RealTimeAuralization", 1.0f);
    tick();
    recorder.take();
    auto& wall = panel().leftWall.getSlider();
    ASSERT_TRUE(wall.isEnabled());

    // Moves the wall away from its default of 11 so that the reset can be seen. The same is done
    // again before the double click, since the Alt click has already put it back.
    hostSets("LeftWall", 20.0f);
    tick();
    recorder.take();
    wall.mouseDown(test::mouseEvent(wall, {18, 18}, test::leftButtonWithAlt, {18, 18}));
    wall.mouseUp(test::mouseEvent(wall, {18, 18}, juce::ModifierKeys(juce::ModifierKeys::altModifier), {18, 18}));
    EXPECT_EQ(recorder.take(), gesture("LeftWall"));
    EXPECT_NEAR(valueOf("LeftWall"), 11.0f, 1e-4f);

    hostSets("LeftWall", 20.0f);
    tick();
    recorder.take();
    wall.mouseDoubleClick(test::mouseEvent(wall, {18, 18}, test::leftButton, {18, 18}, 2));
    EXPECT_EQ(recorder.take(), gesture("LeftWall"));
    EXPECT_NEAR(valueOf("LeftWall"), 11.0f, 1e-4f);
}

TEST_F(EditorGestures, ARefreshWritesTheControlsWithoutReachingTheHost)
{
    hostSets("Occlusion", 0.75f);
    hostSets("StereoWidth", 90.0f);
    // Drops the events of the two host changes, so that anything recorded after the tick would
    // have come from the refresh itself. An echo there would write automation back to the host.
    recorder.take();
    tick();
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_NEAR(panel().occlusion.getValue(), 0.75, 1e-6);
    EXPECT_EQ(panel().occlusion.getTextBox().getLabel().getText(), "0.75");
    EXPECT_NEAR(panel().stereoWidth.getValue(), 90.0, 1e-4);
}

TEST_F(EditorGestures, ATogglePressIsOneGesture)
{
    click(panel().bassBoostToggle);
    EXPECT_EQ(recorder.take(), gesture("BassBoost"));
    EXPECT_EQ(valueOf("BassBoost"), 1.0f);
    click(panel().bypassToggle);
    EXPECT_EQ(recorder.take(), gesture("Bypass"));
    click(panel().performanceToggle);
    EXPECT_EQ(recorder.take(), gesture("PerformanceMode"));
}

TEST_F(EditorGestures, TheCoordinateSwitchWritesThePositionFirstAndOnlyItselfInAGesture)
{
    ASSERT_FALSE(panel().polarToggle.getToggleState()); // a new instance is cartesian
    click(panel().polarToggle);
    // The position in the system being switched to is written before the switch flips. These three
    // values come without begin and end, as the user touched only the toggle.
    EXPECT_EQ(recorder.take(), (Events{"value Azimuth", "value Elevation", "value Distance", "begin CoordinateSystem",
                                       "value CoordinateSystem", "end CoordinateSystem"}));
    EXPECT_EQ(processor->getCoordinateSynchronizer().getMode(), 0);
    EXPECT_TRUE(panel().azimuth.getSlider().isEnabled());
    EXPECT_FALSE(panel().xyPad.isCartesianEnabled());

    click(panel().polarToggle);
    // Going back writes the other three coordinates, again ahead of the switch. Mode 0 is polar
    // and mode 1 cartesian, and the controls of the unused system are disabled.
    EXPECT_EQ(recorder.take(), (Events{"value X", "value Y", "value Z", "begin CoordinateSystem",
                                       "value CoordinateSystem", "end CoordinateSystem"}));
    EXPECT_EQ(processor->getCoordinateSynchronizer().getMode(), 1);
    EXPECT_FALSE(panel().azimuth.getSlider().isEnabled());
    EXPECT_TRUE(panel().xyPad.isCartesianEnabled());
}

TEST_F(EditorGestures, APadDragIsOneGestureOnTheTwoShownAxes)
{
    auto& pad = panel().xyPad;
    ASSERT_EQ(pad.getView(), 0); // top view: x across, z up
    test::dragOn(pad, {160, 60}, {200, 40});
    const auto events = recorder.take();
    // Two begins, at least one value for each axis and two ends make six. The check also keeps the
    // indexing below inside the list.
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ((Events{events[0], events[1]}), (Events{"begin X", "begin Z"}));
    EXPECT_EQ((Events{events[events.size() - 2], events.back()}), (Events{"end X", "end Z"}));
    // Covers what lies between the begins and the ends. Writing i + 2 on the left avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 2; i + 2 < events.size(); ++i)
        EXPECT_TRUE(events[i] == "value X" || events[i] == "value Z") << events[i];
    EXPECT_GT(valueOf("X"), 0.0f);
    EXPECT_GT(valueOf("Z"), 0.0f);

    // Alt + double click: the source back to 3 m in front, no gesture.
    pad.mouseDoubleClick(test::mouseEvent(pad, {100, 100}, test::leftButtonWithAlt, {100, 100}, 2));
    EXPECT_EQ(recorder.take(), (Events{"value X", "value Y", "value Z"}));
    EXPECT_NEAR(valueOf("X"), 0.0f, 1e-4f);
    EXPECT_NEAR(valueOf("Y"), 0.0f, 1e-4f);
    EXPECT_NEAR(valueOf("Z"), 3.0f, 1e-4f);
}

TEST_F(EditorGestures, TheRoomMenuWritesTheRoomInAGesture)
{
    // Item 6 is already selected, and selecting it again would notify nobody, so another item has
    // to come first.
    panel().roomMenu.setSelectedId(3, juce::sendNotificationSync); // a new instance has the room of item 6
    EXPECT_EQ(recorder.take(), gesture("VirtualAcoustics"));
    panel().roomMenu.setSelectedId(6, juce::sendNotificationSync); // "Medium Recording Hall"
    EXPECT_EQ(recorder.take(), gesture("VirtualAcoustics"));
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    processor->getParameterSet().createReloadParameterSet(snapshot);
    EXPECT_EQ(snapshot->getRoomType(), velk::VirtualAcoustics::MediumRecordingHall);
    // Puts the menu out of step with the parameter without telling anyone; the refresh must bring
    // it back to item 6.
    panel().roomMenu.setSelectedId(1, juce::dontSendNotification);
    tick();
    EXPECT_EQ(panel().roomMenu.getSelectedId(), 6);
    EXPECT_EQ(panel().roomMenu.getText(), "Medium Recording Hall");

    panel().outputCombo.setSelectedId(27, juce::sendNotificationSync);
    EXPECT_TRUE(recorder.take().empty()); // the output format is no host parameter
}

// The host automates the real-time switch off while the user turns a wall knob: the knob
// is disabled at the next refresh and the host's gesture ends there, not never.
TEST_F(EditorGestures, ASliderDisabledDuringADragEndsItsGesture)
{
    hostSets("RealTimeAuralization", 1.0f);
    tick();
    recorder.take();
    auto& wall = panel().frontWall.getSlider();
    wall.mouseDown(test::mouseEvent(wall, {18, 30}, test::leftButton, {18, 30}));
    wall.mouseDrag(test::mouseEvent(wall, {18, 10}, test::leftButton, {18, 30}, 1, true));
    EXPECT_EQ(test::ParameterRecorder::folded(recorder.take()), (Events{"begin FrontWall", "value FrontWall"}));

    hostSets("RealTimeAuralization", 0.0f);
    // Removes the event of the host's own change, leaving the end of the gesture as the one event
    // the tick may add.
    recorder.take();
    tick();
    EXPECT_FALSE(wall.isEnabled());
    EXPECT_EQ(recorder.take(), (Events{"end FrontWall"}));

    // The late mouse-up must not send a second end for a gesture that is already closed.
    wall.mouseUp(test::mouseEvent(wall, {18, 10}, {}, {18, 30}, 1, true));
    EXPECT_TRUE(recorder.take().empty());
}

// The user closes the window in the middle of two drags (a knob and the pad): no mouse-up
// follows, and the host's gestures must not stay open.
TEST_F(EditorGestures, ClosingTheWindowMidDragEndsItsGestures)
{
    auto& knob = panel().occlusion.getSlider();
    knob.mouseDown(test::mouseEvent(knob, {18, 30}, test::leftButton, {18, 30}));
    knob.mouseDrag(test::mouseEvent(knob, {18, 10}, test::leftButton, {18, 30}, 1, true));
    auto& pad = panel().xyPad;
    pad.mouseDown(test::mouseEvent(pad, {160, 60}, test::leftButton, {160, 60}));
    pad.mouseDrag(test::mouseEvent(pad, {170, 50}, test::leftButton, {160, 60}, 1, true));
    const Events begun = test::ParameterRecorder::folded(recorder.take());
    ASSERT_EQ((Events{begun.front()}), (Events{"begin Occlusion"}));
    ASSERT_NE(std::find(begun.begin(), begun.end(), "begin X"), begun.end());

    // Destroys the editor while both drags are open. The recorder listens to the processor, which
    // lives on, so the closing events can still be read.
    editor.reset();
    Events ended = recorder.take();
    // Sorted because the order in which the controls close their gestures is not part of what is
    // tested.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (Events{"end Occlusion", "end X", "end Z"}));
}

TEST_F(EditorGestures, ControlsAnswerForTheirParametersToTheHost)
{
    const auto indexOf = [this](const juce::String& key) { return parameter(key).getParameterIndex(); };
    EXPECT_EQ(editor->getControlParameterIndex(panel().occlusion.getSlider()), indexOf("Occlusion"));
    EXPECT_EQ(editor->getControlParameterIndex(panel().reflectionLevel.getTextBox()), indexOf("ReflectionGain"));
    EXPECT_EQ(editor->getControlParameterIndex(panel().polarToggle), indexOf("CoordinateSystem"));
    EXPECT_EQ(editor->getControlParameterIndex(panel().roomMenu), indexOf("VirtualAcoustics"));
    // The pointer may be over a child of the menu, such as its text label, so the children have to
    // answer with the same index as the menu.
    for (auto* child : panel().roomMenu.getChildren())
        EXPECT_EQ(editor->getControlParameterIndex(*child), indexOf("VirtualAcoustics"));
    // The pad moves several axes at once, so no single index would fit it; -1 says that a
    // component stands for no parameter.
    EXPECT_EQ(editor->getControlParameterIndex(panel().xyPad), -1);
    EXPECT_EQ(editor->getControlParameterIndex(panel().logo), -1);

    // Every parameter has a control that takes the host's highlight.
    for (const auto& key : processor->getParameterKeys()) {
        juce::AudioProcessorEditor::ParameterControlHighlightInfo info{key.parameter->getParameterIndex(), true,
                                                                      juce::Colours::orange};
        editor->setControlHighlight(info);
    }
    EXPECT_TRUE(panel().occlusion.getTextBox().isHighlighted());
    EXPECT_TRUE(panel().reverbToggle.isHighlighted());
    EXPECT_TRUE(panel().roomMenu.isHighlighted());
    // Counted so that the loop cannot pass by finding no matching label at all.
    int labels = 0;
    for (auto* child : panel().xyPad.getChildren())
        if (auto* l = dynamic_cast<Highlightable<juce::Label>*>(child)) {
            EXPECT_TRUE(l->isHighlighted()) << l->getName();
            ++labels;
        }
    EXPECT_EQ(labels, 3);
    editor->setControlHighlight({indexOf("Occlusion"), false, {}});
    EXPECT_FALSE(panel().occlusion.getTextBox().isHighlighted());
    editor->setControlHighlight({1000, true, juce::Colours::red}); // outside the list: nothing
    editor->setControlHighlight({-1, true, juce::Colours::red});
}

} // namespace
