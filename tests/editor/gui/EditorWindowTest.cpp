/*
 * Opens the plug-in's editor as a real desktop window and drives it from both sides: as a host
 * that writes parameters and loads states, and as a user who clicks and hovers. The fixture owns
 * the processor and the editor; a test usually prepares the processor, calls open(), changes
 * something and then looks at bounds, visibility or pixels. Window updates arrive through the
 * message loop or the editor's timer callback, so a test runs the loop or takes a shot before it
 * checks their effect. Several tests also write pictures.
 */
#include "support/HostWrites.h"
#include "support/PanelControls.h"
#include "support/PanelLayout.h"
#include "support/PictureFile.h"
#include "support/WindowProcessor.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace halvox;
using R = juce::Rectangle<int>;

// Delivers timers and posted messages for the given time. The tests run on the message thread, so
// these wait until the loop is run.
void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The window on the virtual display, the way a host shows it.
class WindowOnScreen : public ::testing::Test {
protected:
    // A named shared memory object can outlive the process that made it, so one left by an earlier
    // run is removed before the test starts.
    WindowOnScreen() { boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory"); }
    // The destructor body runs before the members are destroyed, so the editor is gone before the
    // processor it refers to.
    ~WindowOnScreen() override { close(); }

    void open()
    {
        editor = processor.openEditor();
        ASSERT_NE(editor, nullptr);
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        // Gives the window time to appear and its first messages and timer ticks time to run.
        runLoop(150);
    }
    void close()
    {
        if (editor != nullptr) {
            // The processor has to forget the editor while the object still exists; after the
            // delete it would hold a dangling pointer.
            processor.editorBeingDeleted(editor);
            delete editor;
            // Makes a second close() do nothing, which is needed because the destructor closes
            // again after a test that closed the window itself.
            editor = nullptr;
        }
    }

    void hostSets(const juce::String& key, float value) { test::hostSets(processor, key, value); }
    void setFormat(int format)
    {
        // As the user picks it from the menu.
        editor->getPanel().outputCombo.setSelectedId(format, juce::sendNotificationSync);
    }
    // What the window shows now, after a refresh.
    juce::Image shot()
    {
        // One tick by hand, so the picture holds the latest values whatever the real timer has
        // done so far.
        editor->timerCallback();
        // At scale 1 a pixel of the image is a point of the window, which lets the redraw test
        // compare pixels with control bounds directly.
        return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    }
    void picture(const std::string& name)
    {
        EXPECT_TRUE(test::writePicture(shot(), name)) << name;
    }

    test::WindowProcessor processor;
    // Owned by the fixture from open() to close(), null otherwise.
    korvo::AudioProcessorEditorKorvo* editor = nullptr;
};

// The panel's layout, in panel coordinates.
const std::map<std::string, R>& layoutTable() { return test::panelLayout(); }

using test::controlsOf;

TEST_F(WindowOnScreen, OpensAtItsBaseSizeWithEveryControlInItsPlace)
{
    processor.prepare();
    open();
    ASSERT_TRUE(editor->isOnDesktop());
    EXPECT_EQ(editor->getWidth(), 960);
    EXPECT_EQ(editor->getHeight(), 444);
    auto controls = controlsOf(editor->getPanel());
    for (const auto& [name, bounds] : layoutTable()) {
        // Checked before the lookups below, since operator[] on a missing name would insert a null
        // pointer.
        ASSERT_EQ(controls.count(name), 1u) << name;
        EXPECT_EQ(controls[name]->getBounds(), bounds) << name;
        // The line above compares the place inside the parent, this one the place in the window.
        // Both agree at scale 1 when nothing in between moves or scales the panel.
        EXPECT_EQ(editor->getLocalArea(controls[name], controls[name]->getLocalBounds()), bounds) << name;
    }
    EXPECT_EQ(controls.size(), layoutTable().size()); // nothing laid out that the table does not name
    EXPECT_FALSE(editor->getPanel().warningOverlay.isVisible());
    // The resize corner sits at the bottom-right, 10 pixels at this scale.
    ASSERT_NE(editor->resizableCorner, nullptr);
    // 960 - 10 = 950 and 444 - 10 = 434.
    EXPECT_EQ(editor->resizableCorner->getBounds(), R(950, 434, 10, 10));
}

TEST_F(WindowOnScreen, AtScaleOneAndAHalfEverythingIsScaledWithIt)
{
    processor.prepare();
    // Set before the window exists, so the editor has to pick the scale up while it is being
    // opened.
    processor.getPersistentPropertySet().getUiScale().set(1.5f);
    open();
    EXPECT_EQ(editor->getWidth(), 1440);
    EXPECT_EQ(editor->getHeight(), 666);
    EXPECT_FLOAT_EQ(editor->getEditorScale(), 1.5f);
    auto controls = controlsOf(editor->getPanel());
    for (const auto& [name, bounds] : layoutTable()) {
        EXPECT_EQ(controls[name]->getBounds(), bounds) << name; // unchanged layout coordinates
        const auto onScreen = editor->getLocalArea(controls[name], controls[name]->getLocalBounds().toFloat());
        // The panel keeps its layout coordinates and only the mapping to the window grows: a
        // control at x = 100 appears at x = 150.
        EXPECT_EQ(onScreen, (bounds.toFloat() * 1.5f)) << name;
    }
    // The corner grows too: 10 becomes 15 pixels, at 1440 - 15 = 1425 and 666 - 15 = 651.
    EXPECT_EQ(editor->resizableCorner->getBounds(), R(1425, 651, 15, 15));
    picture("window-scale-1.5.png");
}

TEST_F(WindowOnScreen, TheOverlayCoversThePanelWhileThePlugInIsNotPrepared)
{
    open();
    auto& overlay = editor->getPanel().warningOverlay;
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.getBounds(), editor->getPanel().getLocalBounds());
    picture("window-overlay.png");
    // Without a data folder the test ends with the overlay still up; the rest looks at how it goes
    // away after preparing.
    if (processor.folder.empty())
        return;
    processor.prepare();
    // The open window has to notice the change by itself, so the loop runs instead of a tick by
    // hand.
    runLoop(150);
    EXPECT_FALSE(overlay.isVisible());
}

// A host writing one parameter changes only the pixels of the controls tied to it.
TEST_F(WindowOnScreen, AHostChangeRedrawsOnlyTheControlsTiedToIt)
{
    processor.prepare();
    // Switched on before the window opens, so that the rows below that switch it off or move a
    // wall have something to change on screen.
    hostSets("RealTimeAuralization", 1.0f);
    hostSets("VirtualAcoustics", 4.0f);
    open();
    auto& p = editor->getPanel();
    const auto presenterArea = [](auto& presenter) {
        return std::vector<R>{presenter.getSlider().getBounds(), presenter.getTextBox().getBounds()};
    };
    // Takes its first list by value and returns the extended copy, so the shared lists below can
    // be reused in several rows.
    const auto join = [](std::vector<R> a, const std::vector<R>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<R> walls = join(join(join(presenterArea(p.leftWall), presenterArea(p.frontWall)),
                                           join(presenterArea(p.rightWall), presenterArea(p.topWall))),
                                      join(presenterArea(p.backWall), presenterArea(p.bottomWall)));
    const std::vector<R> position =
        join(join(presenterArea(p.azimuth), presenterArea(p.elevation)), join(presenterArea(p.distance), {p.xyPad.getBounds()}));
    const std::vector<R> reverb =
        join(join(presenterArea(p.reverbLevel), presenterArea(p.reverbLowPass)),
             join(presenterArea(p.reverbHighPass), {p.reverbToggle.getBounds()}));
    // Includes the walls and the pad, because a change of room may redraw those along with the
    // reflection controls.
    const std::vector<R> reflections =
        join(join(join(presenterArea(p.reflectionLevel), presenterArea(p.reflectionLowPass)),
                  join(presenterArea(p.reflectionHighPass), {p.reflectionsToggle.getBounds(), p.realtimeToggle.getBounds()})),
             join(walls, {p.xyPad.getBounds()}));

    struct Case {
        const char* key;
        float value;
        std::vector<R> allowed;
    };
    // The rows run in order on one window and keep their effect. Each value has to differ visibly
    // from the state before it, or the check for changed pixels fails.
    const std::vector<Case> cases{
        {"Occlusion", 0.8f, presenterArea(p.occlusion)},
        {"MasterGain", -20.0f, presenterArea(p.masterGain)},
        {"ReverbGain", 6.0f, presenterArea(p.reverbLevel)},
        {"RoomSize", 60.0f, presenterArea(p.roomSize)},
        {"X", 5.0f, position},
        {"Z", 10.0f, position},
        {"LeftWall", 4.0f, join(presenterArea(p.leftWall), {p.xyPad.getBounds()})},
        {"StereoWidth", 150.0f, join(presenterArea(p.stereoWidth), {p.xyPad.getBounds()})},
        {"ReverbON", 0.0f, reverb},
        {"RealTimeAuralization", 0.0f, join(join(walls, {p.xyPad.getBounds()}), {p.realtimeToggle.getBounds()})},
        {"VirtualAcoustics", 0.0f, join(join(reverb, reflections), {p.roomMenu.getBounds()})},
    };
    juce::Image before = shot();
    for (const auto& c : cases) {
        hostSets(c.key, c.value);
        const juce::Image after = shot();
        int changed = 0, outside = 0;
        R firstOutside;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x) {
                if (before.getPixelAt(x, y) == after.getPixelAt(x, y))
                    continue;
                ++changed;
                bool inside = false;
                // Allows 2 pixels around each control for drawing that spills over its bounds.
                for (const auto& r : c.allowed)
                    inside = inside || r.expanded(2).contains(x, y);
                // The count goes up only for pixels outside the allowed areas, and the first one
                // is kept to point at the culprit in the message.
                if (!inside && outside++ == 0)
                    firstOutside = R(x, y, 1, 1);
            }
        // Guards against a write that shows nothing, which would pass the check for outside pixels
        // without testing anything.
        EXPECT_GT(changed, 0) << c.key;
        EXPECT_EQ(outside, 0) << c.key << ": first at " << firstOutside.toString();
        // The next row is compared with this picture, so it answers only for its own change.
        before = after;
    }
}

TEST_F(WindowOnScreen, Pictures)
{
    processor.prepare();
    open();
    auto& p = editor->getPanel();

    // Binaural with a hall and the real-time walls.
    setFormat(2);
    hostSets("VirtualAcoustics", 2.0f); // "Concert Hall 1"
    hostSets("RealTimeAuralization", 1.0f);
    hostSets("X", -4.0f);
    hostSets("Z", 6.0f);
    hostSets("Clarity", 35.0f);
    picture("window-binaural-hall.png");

    setFormat(6);
    // This output format turns the Clarity and LFE gain knobs off, which the picture then shows.
    EXPECT_FALSE(p.clarity.getSlider().isEnabled());
    EXPECT_FALSE(p.lfeGain.getSlider().isEnabled());
    picture("window-ambix3.png");

    setFormat(2);
    p.polarToggle.triggerClick();
    // triggerClick() only posts the click, so the loop has to run before the new mode can be read.
    runLoop(60);
    ASSERT_EQ(processor.getCoordinateSynchronizer().getMode(), 0);
    picture("window-polar.png");

    // Hovering the Clarity knob shows the graph in place of the pad.
    auto* peer = editor->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto knob = editor->getLocalArea(&p.clarity.getSlider(), p.clarity.getSlider().getLocalBounds()).getCentre();
    // Sent through the window's peer with no button held, so the normal hover handling finds the
    // component under the point, as with a real mouse.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, knob.toFloat(), juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
    runLoop(60);
    EXPECT_TRUE(p.graph.isVisible());
    EXPECT_FALSE(p.xyPad.isVisible());
    picture("window-clarity-graph.png");
    // Moves the pointer to the window's top-left corner, away from the knob, with a later time
    // stamp. The pad must come back.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {5.0f, 5.0f}, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis() + 50);
    runLoop(60);
    EXPECT_TRUE(p.xyPad.isVisible());
}

// Closing leaves nothing behind that the processor could still reach: with work of the
// window and its presenters still pending at the close, and with the processor going on
// afterwards with values, structure (the clarity presenter's reload listener), a state load
// (the processor listener, the output-format presenter) and another input layout (its IO
// listener). Under the sanitizers a listener left registered is a use after free, and
// anything the window does not free is a leak at exit.
TEST_F(WindowOnScreen, ClosesAndOpensAgain)
{
    processor.prepare();
    juce::MemoryBlock state;
    // Taken before anything is changed, so loading it later moves the parameters back and gives
    // listeners something to react to.
    processor.getStateInformation(state);
    // Touches each of the paths named above in one go. The new input layout is set before
    // prepare(), so the processor is prepared for mono input.
    const auto changeEverything = [&](int i) {
        hostSets("Occlusion", 0.5f);
        hostSets("VirtualAcoustics", float(i % 3));
        processor.setStateInformation(state.getData(), int(state.getSize()));
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add(juce::AudioChannelSet::mono());
        mono.outputBuses.add(juce::AudioChannelSet::stereo());
        processor.setBusesLayout(mono);
        processor.prepare();
    };
    // One processor serves three windows in turn, so whatever a closed window left behind meets
    // the next one as well.
    for (int i = 0; i < 3; ++i) {
        open();
        EXPECT_EQ(processor.getActiveEditor(), editor);
        hostSets("Occlusion", 0.1f * float(i));
        runLoop(80); // the window's timer runs
        EXPECT_NEAR(editor->getPanel().occlusion.getValue(), 0.1 * i, 1e-6);
        changeEverything(i); // shown at the next tick, which never comes
        close();
        EXPECT_EQ(processor.getActiveEditor(), nullptr);
        changeEverything(i + 1); // no window left to tell
        // Messages posted before the close are delivered here, with the window already deleted.
        runLoop(40);
    }
}

} // namespace
