#include "support/EditorFixture.h"
#include "support/ParameterRecorder.h"
#include "support/RepaintCounter.h"

#include "editor/window/PluginEditorKorvoFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <string>
#include <vector>

namespace {

using namespace halvox;

class EditorRefresh : public test::EditorFixture {};

// Which controls a refresh enables and which toggles it shows on, for the room types and
// switches that decide them. Room 0 is "Direct Signal", 1 "Reflections Only", 4 a hall.
TEST_F(EditorRefresh, RoomSwitchesAndInputDecideWhatIsEnabledAndShown)
{
    // The expected columns follow from the inputs. Reverb shows on when its switch is on and the
    // room is neither 0 nor 1, reflections when their switch is on and the room is not 0. The
    // real-time toggle always shows its own value but is enabled only with reflections shown, and
    // the walls need both. Stereo width depends on the stereo column alone.
    struct Row {
        int room;
        bool reflections, reverb, realtime, stereo;
        // expected
        bool reverbShown, reverbControls, reflectionsShown, reflectionControls, realtimeShown, realtimeEnabled,
            walls, stereoWidth;
    };
    const Row rows[] = {
        // room refl  rev    rt     stereo | rev sh  rev ctl refl sh refl ctl rt sh  rt en  walls  width
        {4, true, true, true, true, true, true, true, true, true, true, true, true},
        {4, true, true, false, false, true, true, true, true, false, true, false, false},
        {4, false, true, true, true, true, true, false, false, true, false, false, true},
        {4, true, false, true, true, false, false, true, true, true, true, true, true},
        {1, true, true, true, true, false, false, true, true, true, true, true, true},
        {0, true, true, true, true, false, false, false, false, true, false, false, true},
        {0, false, false, false, false, false, false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        // Each row sets all five inputs before its single tick, so no row depends on what the one
        // before it left behind.
        ASSERT_TRUE(test::setOutputChannels(*processor, 2, r.stereo ? 2 : 1));
        hostSets("VirtualAcoustics", float(r.room));
        hostSets("ReflectionON", r.reflections ? 1.0f : 0.0f);
        hostSets("ReverbON", r.reverb ? 1.0f : 0.0f);
        hostSets("RealTimeAuralization", r.realtime ? 1.0f : 0.0f);
        tick();
        const std::string row = "room " + std::to_string(r.room) + " refl " + std::to_string(r.reflections) +
                                " rev " + std::to_string(r.reverb) + " rt " + std::to_string(r.realtime) +
                                " stereo " + std::to_string(r.stereo);
        auto& p = panel();
        EXPECT_EQ(p.reverbToggle.getToggleState(), r.reverbShown) << row;
        // The list type is spelled out so that sliders of different classes convert to the common
        // base pointer; a bare braced list could not deduce one type for them.
        for (juce::Slider* c : std::initializer_list<juce::Slider*>{&p.reverbLevel.getSlider(), &p.reverbLowPass.getSlider(), &p.reverbHighPass.getSlider()})
            EXPECT_EQ(c->isEnabled(), r.reverbControls) << row << " " << c->getName();
        EXPECT_EQ(p.reverbLevel.getTextBox().isEnabled(), r.reverbControls) << row;
        EXPECT_EQ(p.reflectionsToggle.getToggleState(), r.reflectionsShown) << row;
        for (juce::Slider* c : std::initializer_list<juce::Slider*>{&p.reflectionLevel.getSlider(), &p.reflectionLowPass.getSlider(),
                        &p.reflectionHighPass.getSlider()})
            EXPECT_EQ(c->isEnabled(), r.reflectionControls) << row << " " << c->getName();
        EXPECT_EQ(p.realtimeToggle.getToggleState(), r.realtimeShown) << row;
        EXPECT_EQ(p.realtimeToggle.isEnabled(), r.realtimeEnabled) << row;
        for (auto* c : {&p.leftWall.getSlider(), &p.frontWall.getSlider(), &p.rightWall.getSlider(),
                        &p.topWall.getSlider(), &p.backWall.getSlider(), &p.bottomWall.getSlider()})
            EXPECT_EQ(c->isEnabled(), r.walls) << row << " " << c->getName();
        EXPECT_EQ(p.bottomWall.getTextBox().isEnabled(), r.walls) << row;
        EXPECT_EQ(p.stereoWidth.getSlider().isEnabled(), r.stereoWidth) << row;
        // Item ids start at 1 because a JUCE combo box uses 0 for no selection, so room 4 is item
        // 5.
        EXPECT_EQ(p.roomMenu.getSelectedId(), r.room + 1) << row;
    }
}

// JUCE tells nobody when a parameter is set to the value it holds; the toggle the user
// clicked must still come back to what the processor does.
TEST_F(EditorRefresh, AToggleTheRoomOverrulesShowsOffAgainAfterItsClick)
{
    hostSets("VirtualAcoustics", 0.0f); // "Direct Signal": no reverb whatever "ReverbON" holds
    hostSets("ReverbON", 1.0f);
    tick();
    ASSERT_FALSE(panel().reverbToggle.getToggleState());
    // Created after the setup, so it holds nothing but the events of the click.
    test::ParameterRecorder recorder(*processor);

    panel().reverbToggle.triggerClick();
    test::runMessageLoop(60);
    // The button was shown off, so the click turns it on and writes 1, the value the parameter
    // already has. The next tick has to switch it off all the same, without a change of value to
    // prompt it.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"begin ReverbON", "value ReverbON", "end ReverbON"}));
    EXPECT_EQ(valueOf("ReverbON"), 1.0f);
    tick();
    EXPECT_FALSE(panel().reverbToggle.getToggleState());
    EXPECT_FALSE(panel().reverbLevel.getSlider().isEnabled());
}

TEST_F(EditorRefresh, ShowsTheParameterSetAndThePadStateAfterAStateLoad)
{
    // A second instance produces the state, so the editor under test learns these values only
    // through the load.
    auto other = std::unique_ptr<HalvoxAudioProcessor>(dynamic_cast<HalvoxAudioProcessor*>(createPluginFilter()));
    const auto set = [&other](const char* key, float v) {
        for (const auto& k : other->getParameterKeys())
            if (k.key == key)
                k.parameter->setValueNotifyingHost(k.parameter->convertTo0to1(v));
    };
    set("CoordinateSystem", 1.0f); // polar
    set("Azimuth", -45.0f);
    set("Elevation", 10.0f);
    set("Distance", 5.0f);
    set("ReverbGain", -12.0f);
    set("LeftWall", 4.0f);
    set("Clarity", 40.0f);
    other->setXYPadState(XYPadState::of(1, 4));
    juce::MemoryBlock state;
    other->getStateInformation(state);

    // Deals with any refresh still waiting, so that the pending flag checked after the load can
    // only come from the load.
    tick();
    // A host may restore state on a thread other than the message thread. The load must then only
    // request a refresh and leave the controls to the tick; the join makes sure it has finished
    // before the flag is read.
    std::thread host([&] { processor->setStateInformation(state.getData(), int(state.getSize())); });
    host.join();
    ASSERT_TRUE(editor->isRefreshPending());
    tick();
    EXPECT_FALSE(editor->isRefreshPending());
    auto& p = panel();
    EXPECT_TRUE(p.polarToggle.getToggleState());
    EXPECT_NEAR(p.azimuth.getValue(), -45.0, 1e-3);
    EXPECT_NEAR(p.elevation.getValue(), 10.0, 1e-3);
    EXPECT_NEAR(p.distance.getValue(), 5.0, 1e-3);
    EXPECT_NEAR(p.reverbLevel.getValue(), -12.0, 1e-3);
    EXPECT_NEAR(p.leftWall.getValue(), 4.0, 1e-3);
    EXPECT_NEAR(p.clarity.getValue(), 40.0, 1e-3);
    EXPECT_EQ(p.xyPad.getView(), 1);
    EXPECT_EQ(p.xyPad.getZoom(), 4);
    // The pad shows the same position in metres: 5 m at -45 degrees, 10 up.
    const float horizontal = 5.0f * std::cos(juce::degreesToRadians(10.0f));
    // The horizontal part is 5 * cos(10) = 4.924 m. At -45 degrees this gives x = -3.482, to the
    // left, and z = 3.482, in front; the height is 5 * sin(10) = 0.868 m.
    EXPECT_NEAR(p.xyPad.getAxisValue(0), -horizontal * std::sin(juce::degreesToRadians(45.0f)), 1e-3);
    EXPECT_NEAR(p.xyPad.getAxisValue(1), 5.0f * std::sin(juce::degreesToRadians(10.0f)), 1e-3);
    EXPECT_NEAR(p.xyPad.getAxisValue(2), horizontal * std::cos(juce::degreesToRadians(45.0f)), 1e-3);
}

// A change that arrives while the controls are being written (automation on the audio
// thread) is shown by the next tick instead of being cleared with the one being shown.
TEST(EditorRefreshRace, AChangeDuringARefreshIsShownByTheNextTick)
{
    struct RacingProcessor : HalvoxAudioProcessor {
        RacingProcessor()
            : HalvoxAudioProcessor("Halvox Korvo 2", &acceptedChannelPairs(), 0, &velk::roomTypeDictionary,
                                   std::make_unique<PluginEditorKorvoFactory>())
        {
        }
        // The refresh calls this getter while it writes the controls, which makes it a place to
        // slip in another request at exactly that moment, with no second thread and no timing
        // involved.
        CoordinateSynchronizer& getCoordinateSynchronizer() override
        {
            if (raceOnce && listener != nullptr) {
                // Cleared before the request goes out, so that one refresh is interrupted once and
                // the second tick runs undisturbed.
                raceOnce = false;
                listener->refreshRequested("automation");
            }
            return HalvoxAudioProcessor::getCoordinateSynchronizer();
        }
        ProcessorListener* listener = nullptr;
        bool raceOnce = false;
    };
    RacingProcessor processor;
    // Declared after the processor so that the editor is destroyed first, as JUCE requires of an
    // editor and its processor.
    std::unique_ptr<korvo::AudioProcessorEditorKorvo> editor(
        dynamic_cast<korvo::AudioProcessorEditorKorvo*>(processor.createEditor()));
    ASSERT_NE(editor, nullptr);
    processor.listener = editor.get();
    ASSERT_FALSE(editor->isRefreshPending());
    editor->refreshRequested({});
    // Armed only after the first request, so that the interruption falls inside the tick and not
    // before it.
    processor.raceOnce = true;
    editor->timerCallback();
    // The first tick took up the earlier request, and the one made meanwhile must survive it. An
    // editor that cleared its flag after writing the controls would fail here.
    EXPECT_TRUE(editor->isRefreshPending());
    editor->timerCallback();
    EXPECT_FALSE(editor->isRefreshPending());
}

// While a host automates anything, the window refreshes 30 times a second. The pad, whose
// images are the costliest drawing of the window, repaints only for what it draws, and
// only the part that shows it.
TEST_F(EditorRefresh, APadRepaintsOnlyForWhatItDraws)
{
    using R = juce::Rectangle<int>;
    const R canvas(0, 0, 258, 258), labelX(84, 264, 30, 12), labelZ(173, 264, 30, 12);
    ASSERT_TRUE(test::setOutputChannels(*processor, 2, 2));
    hostSets("VirtualAcoustics", 4.0f);
    hostSets("RealTimeAuralization", 1.0f);
    hostSets("X", 2.0f);
    hostSets("Z", 4.0f);
    tick();
    auto& pad = panel().xyPad;
    ASSERT_TRUE(pad.isVisible());
    auto& repaints = test::RepaintCounter::attachTo(pad);

    struct Case {
        const char* key;
        float value;
        std::vector<R> areas;
    };
    const Case cases[] = {
        {"Occlusion", 0.7f, {}},
        {"MasterGain", -12.0f, {}},
        {"ReverbGain", 3.0f, {}},
        {"DirectGain", -3.0f, {}},
        {"Clarity", 40.0f, {}},
        {"RoomSize", 70.0f, {}},
        {"ReflectionLowPass", 8000.0f, {}},
        {"DistanceScale", 2.0f, {}},
        {"TopWall", 6.0f, {}}, // the top view shows no top wall
        {"X", 3.0f, {canvas, labelX}},
        {"Z", 5.0f, {canvas, labelZ}},
        {"StereoWidth", 140.0f, {canvas}},
        {"LeftWall", 5.0f, {canvas}},
        {"RealTimeAuralization", 0.0f, {canvas}},
    };
    for (const auto& c : cases) {
        hostSets(c.key, c.value);
        repaints.clear();
        tick();
        EXPECT_EQ(repaints.areas(), c.areas) << c.key;
        // The next full refresh, with nothing new, repaints nothing.
        repaints.clear();
        editor->refreshRequested(ids().getOcclusionId());
        tick();
        EXPECT_EQ(repaints.count(), 0) << c.key;
    }
}

} // namespace
