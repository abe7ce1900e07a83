#include "editor/pad/XYPad.h"
#include "editor/pad/XyzToggleButtons.h"
#include "support/MouseEvents.h"
#include "support/Painting.h"
#include "support/RepaintCounter.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace halvox;
using Calls = std::vector<std::string>;

// The canvas is a square on top of the 258 by 282 pad; the 24 pixels left below it hold the
// buttons and value labels.
constexpr float canvasSide = 258.0f;
// Half-ranges of the five zoom steps, in metres.
constexpr float halfRanges[] = {3.0f, 6.0f, 12.0f, 20.0f, 30.0f};

// Letters come in the fixed order x, y, z, so \"start yz\" says nothing about which axis is
// reported first afterwards.
std::string axes(bool x, bool y, bool z) { return std::string(x ? "x" : "") + (y ? "y" : "") + (z ? "z" : ""); }

// Writes down every notification of the pad, in order.
struct Recorder : XYPad::Listener {
    Calls calls;
    void xyPadValueChanged(XYPad*, bool x, bool y, bool z) override { calls.push_back("value " + axes(x, y, z)); }
    void xyPadDragStarted(XYPad*, bool x, bool y, bool z) override { calls.push_back("start " + axes(x, y, z)); }
    void xyPadDragEnded(XYPad*, bool x, bool y, bool z) override { calls.push_back("end " + axes(x, y, z)); }
    void xyPadViewChanged(XYPad*) override { calls.push_back("view"); }
    void xyPadDoubleClicked(XYPad*) override { calls.push_back("double"); }
    // Hands over the calls and leaves the list empty, so each check covers only what happened
    // since the one before.
    Calls take() { return std::exchange(calls, {}); }
};

template <typename T>
T* findChild(juce::Component& parent, const juce::String& name = {})
{
    // Looks at direct children only and returns the first match in child order; without a name the
    // type alone decides. The result is null when nothing matches.
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*>(child); typed != nullptr && (name.isEmpty() || child->getName() == name))
            return typed;
    return nullptr;
}

const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys alt = left.withFlags(juce::ModifierKeys::altModifier);
const juce::ModifierKeys ctrl = left.withFlags(juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys altCtrl = alt.withFlags(juce::ModifierKeys::ctrlModifier);

// The pad as the control panel builds it (±12 m), laid out, with mouse events made up as
// JUCE delivers them: first to the canvas itself, then to the pad, its mouse listener.
struct Pad {
    XYPad pad{-30, 30, -30, 30, 0.0f, 0.0f, 0.0f, {0.1f, 30.0f}, 2};
    // Initialised from the pad, so it has to be declared after it.
    XYCanvas& canvas = *findChild<XYCanvas>(pad);
    Recorder recorder;
    // Where the button last went down. Later drags and releases carry it in their events as the
    // start of the movement.
    juce::Point<float> downAt;

    Pad()
    {
        pad.setSize(258, 282);
        // Registered after the pad has its size, so the record starts with the first action of a
        // test.
        pad.addListener(&recorder);
    }

    // Read anew on each call, so the same metres give other pixels after a zoom click.
    float halfRange() const { return halfRanges[pad.getZoom()]; }

    // Metres of the displayed axes to canvas pixels, straight from the pad's geometry.
    juce::Point<float> pixel(float horizontal, float vertical) const
    {
        const float h = halfRange();
        // Pixels grow downwards and metres upwards, hence the 1 - ... in the second part. At ±12 m
        // the point (3, -4.5) becomes x = 15 / 24 * 258 = 161.25 and y = (1 - 7.5 / 24) * 258 =
        // 177.375.
        return {(horizontal + h) / (2 * h) * canvasSide, (1 - (vertical + h) / (2 * h)) * canvasSide};
    }

    juce::MouseEvent event(juce::Point<float> at, juce::ModifierKeys mods, bool dragged, int clicks = 1)
    {
        return test::mouseEvent(canvas, at, mods, downAt, clicks, dragged);
    }

    void press(float h, float v, juce::ModifierKeys mods = left)
    {
        // Must be set before the event is made, because event() reads it.
        downAt = pixel(h, v);
        const auto e = event(downAt, mods, false);
        canvas.mouseDown(e);
        pad.mouseDown(e);
    }
    void drag(float h, float v, juce::ModifierKeys mods = left)
    {
        const auto e = event(pixel(h, v), mods, true);
        canvas.mouseDrag(e);
        pad.mouseDrag(e);
    }
    void release(float h, float v, juce::ModifierKeys mods = left)
    {
        // Drops the mouse button but keeps Alt and Ctrl, so a held axis is still held at the
        // release.
        const auto e = event(pixel(h, v), mods.withoutMouseButtons(), true);
        canvas.mouseUp(e);
        pad.mouseUp(e);
    }
    void doubleClick(float h, float v, juce::ModifierKeys mods)
    {
        downAt = pixel(h, v);
        // Goes to the pad alone, with a click count of 2; the canvas is not told.
        pad.mouseDoubleClick(event(downAt, mods, false, 2));
    }

    juce::ImageButton& zoomIn() { return *findChild<juce::ImageButton>(pad, "zoomInButton"); }
    juce::ImageButton& zoomOut() { return *findChild<juce::ImageButton>(pad, "zoomOutButton"); }
    juce::Label& label(const char* name) { return *findChild<juce::Label>(pad, name); }
    // A click on a view button as JUCE makes it: a button of the radio group that is off is
    // turned on (the group turns the others off, each reporting a click); one that is on
    // just reports the click.
    void clickView(juce::ToggleButton& button)
    {
        if (button.getToggleState())
            pad.buttonClicked(&button);
        else
            button.setToggleState(true, juce::sendNotification);
    }
    // Calls the handler directly, so it also works on a button that is hidden or disabled. The
    // zoom test needs that to click past the last step.
    void clickZoom(juce::ImageButton& button) { pad.buttonClicked(&button); }

    // The default tolerance leaves room for rounding on the way from metres to pixels and back.
    void expectValues(float x, float y, float z, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(pad.getAxisValue(0), x, tolerance);
        EXPECT_NEAR(pad.getAxisValue(1), y, tolerance);
        EXPECT_NEAR(pad.getAxisValue(2), z, tolerance);
    }
};

TEST(XYPad, ChildrenSitWhereThePanelExpectsThem)
{
    Pad p;
    struct Case {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // Neighbouring view buttons overlap by two pixels: the first ends at 26 and the second starts
    // at 24, the second ends at 49 and the third starts at 47.
    const Case cases[] = {
        {&p.canvas, {0, 0, 258, 258}},
        {findChild<XYCanvasBackground>(p.pad), {0, 0, 258, 258}},
        {findChild<XzToggleButton>(p.pad), {0, 258, 26, 24}},
        {findChild<ZyToggleButton>(p.pad), {24, 258, 25, 24}},
        {findChild<XyToggleButton>(p.pad), {47, 258, 25, 24}},
        {&p.label("labelX"), {84, 264, 30, 12}},
        {&p.label("labelY"), {128, 264, 30, 12}},
        {&p.label("labelZ"), {173, 264, 30, 12}},
        {&p.zoomOut(), {204, 258, 27, 24}},
        {&p.zoomIn(), {232, 258, 27, 24}},
    };
    for (const auto& c : cases) {
        // Stops the test on a child that was not found, before its bounds are read.
        ASSERT_NE(c.child, nullptr);
        EXPECT_EQ(c.child->getBounds(), c.bounds) << c.child->getName();
    }
    // The background lies behind everything.
    EXPECT_EQ(p.pad.getChildComponent(0), findChild<XYCanvasBackground>(p.pad));
    // A new pad starts in the top view.
    EXPECT_TRUE(findChild<XzToggleButton>(p.pad)->getToggleState());
    EXPECT_EQ(p.label("labelX").getText(), "0.00");
    EXPECT_FALSE(p.zoomIn().getWantsKeyboardFocus());
    EXPECT_TRUE(p.zoomIn().getButtonText().isEmpty());
}

// Each view button shows its own on-image, stretched over it, while it is on and enabled;
// the panel's art carries the unlit buttons.
TEST(XYPad, ViewButtonsShowTheirOwnImageOnlyWhileOnAndEnabled)
{
    struct Case {
        // A maker instead of a finished button, since the last check needs a second button of the
        // same class.
        std::function<std::unique_ptr<juce::ToggleButton>()> make;
        const char* data;
        int size;
    };
    const Case cases[] = {
        {[] { return std::make_unique<XzToggleButton>(); }, BinaryData::xyPad_button_xz_on_png,
         BinaryData::xyPad_button_xz_on_pngSize},
        {[] { return std::make_unique<ZyToggleButton>(); }, BinaryData::xypad_button_zy_on_png,
         BinaryData::xypad_button_zy_on_pngSize},
        {[] { return std::make_unique<XyToggleButton>(); }, BinaryData::xyPad_button_xy_on_png,
         BinaryData::xyPad_button_xy_on_pngSize},
    };
    const auto drawn = [](const juce::Image& image) {
        // Counts the pixels that are not fully transparent; zero means that the button painted
        // nothing at all.
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt(x, y).getAlpha() > 0;
        return n;
    };
    for (const auto& c : cases) {
        const auto button = c.make();
        button->setBounds(0, 0, 25, 24);
        EXPECT_TRUE(button->getButtonText().isEmpty());
        EXPECT_FALSE(button->getWantsKeyboardFocus());
        EXPECT_EQ(drawn(test::paintOf(*button)), 0) << "off";

        button->setToggleState(true, juce::dontSendNotification);
        juce::Image expected(juce::Image::ARGB, 25, 24, true);
        {
            // The inner block ends the drawing before the image is read.
            juce::Graphics g(expected);
            g.drawImage(juce::ImageCache::getFromMemory(c.data, c.size), expected.getBounds().toFloat());
        }
        // Without this, two empty images would compare as equal and the test would pass for
        // nothing.
        ASSERT_GT(drawn(expected), 0);
        const juce::Image on = test::paintOf(*button);
        int different = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 25; ++x)
                different += on.getPixelAt(x, y) != expected.getPixelAt(x, y);
        EXPECT_EQ(different, 0);

        // The button is still switched on here, so being disabled is enough to blank it.
        button->setEnabled(false);
        EXPECT_EQ(drawn(test::paintOf(*button)), 0) << "disabled";
        // One look per class, shared by the buttons of every pad.
        EXPECT_EQ(&c.make()->getLookAndFeel(), &button->getLookAndFeel());
    }
}

// Typing happens in the label's own editor: the value colour on a clear background.
TEST(XYPad, ValueLabelsEditInTheValueColour)
{
    Pad p;
    const juce::Colour value(14, 255, 242);
    for (const char* name : {"labelX", "labelY", "labelZ"}) {
        juce::Label& label = p.label(name);
        EXPECT_EQ(label.getFont().getHeight(), 10.0f) << name;
        EXPECT_EQ(label.getJustificationType(), juce::Justification::centred) << name;
        EXPECT_TRUE(label.isEditableOnSingleClick() && label.isEditableOnDoubleClick()) << name;
        // Clicking elsewhere while typing therefore keeps the typed text.
        EXPECT_FALSE(label.doesLossOfFocusDiscardChanges()) << name;
        EXPECT_EQ(label.findColour(juce::Label::textColourId), value) << name;
        label.showEditor();
        juce::TextEditor* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr) << name;
        EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId), value) << name;
        EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), value) << name;
        EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId).getAlpha(), 0) << name;
        // Passing true discards the editor's content, so opening and closing it must leave the
        // record empty.
        label.hideEditor(true);
    }
    EXPECT_EQ(p.recorder.take(), Calls{});
}

TEST(XYPad, ZoomButtonsStepThroughFiveHalfRanges)
{
    Pad p;
    struct Step {
        const char* click; // "in", "out" or "" for the start
        int zoom;
        bool zoomInShown, zoomOutShown;
    };
    // One walk on one pad, so each row starts where the row above ended: from step 2 out to 4, in
    // to 0, and back out to 1. The repeated rows at 4 and 0 are clicks beyond the end, which leave
    // the step alone.
    const Step steps[] = {
        {"", 2, true, true},     {"out", 3, true, true}, {"out", 4, true, false}, {"out", 4, true, false},
        {"in", 3, true, true},   {"in", 2, true, true},  {"in", 1, true, true},   {"in", 0, false, true},
        {"in", 0, false, true},  {"out", 1, true, true},
    };
    auto* background = findChild<XYCanvasBackground>(p.pad);
    for (const auto& s : steps) {
        const std::string click = s.click;
        if (click == "in")
            p.clickZoom(p.zoomIn());
        else if (click == "out")
            p.clickZoom(p.zoomOut());
        SCOPED_TRACE(click + " to " + std::to_string(s.zoom));
        EXPECT_EQ(p.pad.getZoom(), s.zoom);
        EXPECT_EQ(background->getZoom(), s.zoom);
        EXPECT_FLOAT_EQ(p.canvas.getRangeMinimum(), -halfRanges[s.zoom]);
        EXPECT_FLOAT_EQ(p.canvas.getRangeMaximum(), halfRanges[s.zoom]);
        EXPECT_EQ(p.zoomIn().isVisible(), s.zoomInShown);
        // At an end of the table the button that would go further is both hidden and disabled.
        EXPECT_EQ(p.zoomIn().isEnabled(), s.zoomInShown);
        EXPECT_EQ(p.zoomOut().isVisible(), s.zoomOutShown);
        EXPECT_EQ(p.zoomOut().isEnabled(), s.zoomOutShown);
        // Every click is reported, also one that finds nothing left to zoom.
        EXPECT_EQ(p.recorder.take(), click.empty() ? Calls{} : Calls{"view"});
    }
}

TEST(XYPad, ZoomKeepsTheMarkerOnItsValue)
{
    Pad p;
    p.pad.setAxisValue(0, 2.0f, false);
    p.pad.setAxisValue(2, -1.5f, false);
    // Starting from step 2 this visits 1, 0, 1, 2, 3 and 4. The value stays at 2 m while its pixel
    // moves: x is 5 / 6 * 258 = 215 at ±3 m and 32 / 60 * 258 = 137.6 at ±30 m.
    for (auto* button : {&p.zoomIn(), &p.zoomIn(), &p.zoomOut(), &p.zoomOut(), &p.zoomOut(), &p.zoomOut()}) {
        p.clickZoom(*button);
        EXPECT_NEAR(p.canvas.getMarkerPosition().x, p.pixel(2.0f, -1.5f).x, 1e-3f) << p.pad.getZoom();
        EXPECT_NEAR(p.canvas.getMarkerPosition().y, p.pixel(2.0f, -1.5f).y, 1e-3f) << p.pad.getZoom();
    }
}

TEST(XYPad, ViewButtonsSelectThePlaneAndReportOnce)
{
    Pad p;
    struct Case {
        juce::ToggleButton* button;
        int view, horizontal, vertical;
        Calls calls;
    };
    // The radio group also reports the button that it turns off.
    const Case cases[] = {
        {findChild<ZyToggleButton>(p.pad), 1, 2, 1, {"view", "view"}},
        {findChild<XyToggleButton>(p.pad), 2, 0, 1, {"view", "view"}},
        {findChild<XyToggleButton>(p.pad), 2, 0, 1, {"view"}}, // already on: only its own click
        {findChild<XzToggleButton>(p.pad), 0, 0, 2, {"view", "view"}},
    };
    // Three different values, so a marker placed by the wrong axis would be seen.
    p.pad.setAxisValue(0, 1.0f, false);
    p.pad.setAxisValue(1, 2.0f, false);
    p.pad.setAxisValue(2, 3.0f, false);
    for (const auto& c : cases) {
        p.clickView(*c.button);
        EXPECT_EQ(p.pad.getView(), c.view);
        EXPECT_EQ(findChild<XYCanvasBackground>(p.pad)->getView(), c.view);
        EXPECT_EQ(p.canvas.getHorizontalAxis(), c.horizontal);
        EXPECT_EQ(p.canvas.getVerticalAxis(), c.vertical);
        // Indexed by axis number, 0 for x, 1 for y and 2 for z. In the ZY view the horizontal axis
        // is 2 and the vertical 1, so the marker belongs at (3, 2).
        const float values[] = {1.0f, 2.0f, 3.0f};
        const auto expected = p.pixel(values[c.horizontal], values[c.vertical]);
        EXPECT_NEAR(p.canvas.getMarkerPosition().x, expected.x, 1e-3f);
        EXPECT_NEAR(p.canvas.getMarkerPosition().y, expected.y, 1e-3f);
        EXPECT_EQ(p.recorder.take(), c.calls) << c.view;
    }
}

TEST(XYPad, SetViewAndZoomShowsAStoredStateWithoutTellingAnyone)
{
    struct Case {
        int view, zoom;
        int expectedView, expectedZoom, horizontal, vertical;
    };
    const Case cases[] = {
        {1, 4, 1, 4, 2, 1},        {2, 0, 2, 0, 0, 1},       {0, 3, 0, 3, 0, 2},       {1, 1, 1, 1, 2, 1},
        // Zoom steps outside 0..4 are taken to the nearest end instead of zooming for ever.
        {2, 5, 2, 4, 0, 1},        {0, -1, 0, 0, 0, 2},      {1, INT_MAX, 1, 4, 2, 1}, {2, INT_MIN, 2, 0, 0, 1},
        // An unknown view is kept as it is, and the axes stay those of the view before.
        {7, 2, 7, 2, 0, 2},
    };
    for (const auto& c : cases) {
        // A new pad for each case, so the \"view before\" of the unknown view 7 is the top view
        // with its axes 0 and 2.
        Pad p;
        p.pad.setViewAndZoom(c.view, c.zoom);
        SCOPED_TRACE(std::to_string(c.view) + "/" + std::to_string(c.zoom));
        EXPECT_EQ(p.pad.getView(), c.expectedView);
        EXPECT_EQ(p.pad.getZoom(), c.expectedZoom);
        EXPECT_EQ(findChild<XYCanvasBackground>(p.pad)->getView(), c.expectedView);
        EXPECT_EQ(findChild<XYCanvasBackground>(p.pad)->getZoom(), c.expectedZoom);
        EXPECT_FLOAT_EQ(p.canvas.getRangeMaximum(), halfRanges[c.expectedZoom]);
        EXPECT_EQ(p.canvas.getHorizontalAxis(), c.horizontal);
        EXPECT_EQ(p.canvas.getVerticalAxis(), c.vertical);
        EXPECT_EQ(p.zoomOut().isVisible(), c.expectedZoom < 4);
        EXPECT_EQ(p.zoomIn().isVisible(), c.expectedZoom > 0);
        // The unknown view leaves the buttons as they were, so the one for the top view is still
        // on.
        EXPECT_EQ(findChild<XzToggleButton>(p.pad)->getToggleState(), c.expectedView == 0 || c.expectedView == 7);
        EXPECT_EQ(findChild<ZyToggleButton>(p.pad)->getToggleState(), c.expectedView == 1);
        EXPECT_EQ(findChild<XyToggleButton>(p.pad)->getToggleState(), c.expectedView == 2);
        // Switching the buttons here must not be heard, although a click on them is.
        EXPECT_EQ(p.recorder.take(), Calls{});
    }
}

TEST(XYPad, ConstructionWithAZoomStepOutsideTheTableEnds)
{
    // The constructor limits the step just as setViewAndZoom does: 9 becomes 4 and -3 becomes 0.
    // The buttons are checked too, since they have to match the limited step, not the requested
    // one.
    for (const auto& [requested, expected] : {std::pair{9, 4}, std::pair{-3, 0}, std::pair{INT_MAX, 4}, std::pair{4, 4}}) {
        XYPad pad(-30, 30, -30, 30, 0.0f, 0.0f, 0.0f, {0.1f, 30.0f}, requested);
        EXPECT_EQ(pad.getZoom(), expected) << requested;
        EXPECT_EQ(findChild<juce::ImageButton>(pad, "zoomOutButton")->isVisible(), expected < 4);
        EXPECT_EQ(findChild<juce::ImageButton>(pad, "zoomInButton")->isVisible(), expected > 0);
    }
}

TEST(XYPad, AcceptedPressStartsAGestureForTheShownAxes)
{
    Pad p;
    p.press(3.0f, -4.5f);
    // The start comes before the first value, so a listener can open its gesture in time. The
    // hidden y is neither named nor changed.
    EXPECT_EQ(p.recorder.take(), (Calls{"start xz", "value x", "value z"}));
    p.expectValues(3.0f, 0.0f, -4.5f);
    EXPECT_EQ(p.label("labelX").getText(), "3.00");
    EXPECT_EQ(p.label("labelZ").getText(), "-4.50");
    p.drag(5.0f, 1.0f);
    EXPECT_EQ(p.recorder.take(), (Calls{"value x", "value z"}));
    p.expectValues(5.0f, 0.0f, 1.0f);
    p.release(6.0f, 2.0f);
    // A release first applies its own position and only then ends the gesture; the last value is
    // that of the release, (6, 2), not that of the drag.
    EXPECT_EQ(p.recorder.take(), (Calls{"value x", "value z", "end xz"}));
    p.expectValues(6.0f, 0.0f, 2.0f);
    // A drag after the release changes nothing.
    p.drag(1.0f, 1.0f);
    EXPECT_EQ(p.recorder.take(), Calls{});

    // The side view drags z and y.
    p.pad.setViewAndZoom(1, 2);
    p.press(-2.0f, 7.0f);
    p.release(-2.0f, 7.0f);
    // Values are reported with the horizontal axis first, here z before y. The release at the same
    // spot reports both again, though nothing moved.
    EXPECT_EQ(p.recorder.take(), (Calls{"start yz", "value z", "value y", "value z", "value y", "end yz"}));
    // x is hidden in the side view and keeps the 6 m from the first gesture.
    p.expectValues(6.0f, 7.0f, -2.0f);
}

TEST(XYPad, PointerBeyondTheCanvasIsHeldAtItsEdge)
{
    Pad p;
    p.press(1.0f, 1.0f);
    p.drag(40.0f, -40.0f); // far outside the ±12 m canvas
    // Each axis is held on its own at ±12 m. The resulting point is about 17 m away, well within
    // the 30 m limit, so the drag is accepted.
    p.expectValues(12.0f, 0.0f, -12.0f);
    p.release(40.0f, -40.0f);
}

TEST(XYPad, PressesOutsideTheDistanceRangeShowTheRedCrossAndChangeNothing)
{
    struct Case {
        float y;    // the hidden axis of the top view
        float h, v; // the press
    };
    // The distance is taken over three axes. (0.05, 0.05) lies 0.07 m away, below the 0.1 m
    // minimum; y = 29.99 with x = 1 gives about 30.007 m, just over the maximum.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},   // on the listener
        {0.0f, 0.05f, 0.05f}, // closer than 0.1 m
        {29.99f, 1.0f, 0.0f}, // beyond 30 m
    };
    for (const auto& c : cases) {
        Pad p;
        p.pad.setAxisValue(1, c.y, false);
        p.press(c.h, c.v);
        SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
        EXPECT_TRUE(p.canvas.isGhostVisible());
        EXPECT_EQ(p.canvas.getGhostState(), XYCanvas::ghostOutOfRange);
        EXPECT_NEAR(p.canvas.getGhostPosition().x, p.pixel(c.h, c.v).x, 1e-3f);
        EXPECT_NEAR(p.canvas.getGhostPosition().y, p.pixel(c.h, c.v).y, 1e-3f);
        // The press was refused, so neither the drag nor the release does anything.
        p.drag(5.0f, 5.0f);
        p.release(5.0f, 5.0f);
        EXPECT_EQ(p.recorder.take(), Calls{});
        p.expectValues(0.0f, c.y, 0.0f);
        // The next press in range is taken again and hides the cross.
        p.press(0.5f, 0.5f);
        // Also in range for the case with y = 29.99: 0.5 m on both other axes gives about 29.998
        // m.
        EXPECT_EQ(p.recorder.take(), (Calls{"start xz", "value x", "value z"}));
        EXPECT_FALSE(p.canvas.isGhostVisible());
        p.release(0.5f, 0.5f);
    }
}

TEST(XYPad, DragIntoTheListenerShowsTheCrossAndKeepsTheLastValue)
{
    Pad p;
    p.press(4.0f, 4.0f);
    p.recorder.take();
    p.drag(0.0f, 0.0f);
    EXPECT_TRUE(p.canvas.isGhostVisible());
    // A refused point inside a running gesture reports nothing, not even an end; the gesture stays
    // open for the next accepted point.
    EXPECT_EQ(p.recorder.take(), Calls{});
    p.expectValues(4.0f, 0.0f, 4.0f);
    p.drag(-3.0f, 1.0f);
    EXPECT_FALSE(p.canvas.isGhostVisible());
    p.release(0.0f, 0.0f); // refused as well, but the gesture ends
    // The first two calls come from the drag to (-3, 1). The refused release adds only the end, so
    // the listener's gesture is still closed.
    EXPECT_EQ(p.recorder.take(), (Calls{"value x", "value z", "end xz"}));
    p.expectValues(-3.0f, 0.0f, 1.0f);
}

TEST(XYPad, AltHoldsTheHorizontalAndCtrlTheVerticalValueWhileDragging)
{
    struct Case {
        const char* name;
        juce::ModifierKeys mods;
        float x, z;
        Calls calls;
    };
    // The press sets x = 2 and z = 3, the drag points to (5, -4). A held axis keeps the value of
    // the press and is not reported; with both keys down nothing is reported at all.
    const Case cases[] = {
        {"none", left, 5.0f, -4.0f, {"value x", "value z"}},
        {"alt", alt, 2.0f, -4.0f, {"value z"}},
        {"ctrl", ctrl, 5.0f, 3.0f, {"value x"}},
        {"alt+ctrl", altCtrl, 2.0f, 3.0f, {}},
    };
    for (const auto& c : cases) {
        Pad p;
        p.press(2.0f, 3.0f);
        p.recorder.take();
        p.drag(5.0f, -4.0f, c.mods);
        EXPECT_EQ(p.recorder.take(), c.calls) << c.name;
        p.expectValues(c.x, 0.0f, c.z);
        p.release(5.0f, -4.0f, c.mods);
        p.expectValues(c.x, 0.0f, c.z);
        // The release goes through the same handling as the drag, so it repeats the drag's calls
        // before the end.
        auto afterRelease = c.calls;
        afterRelease.push_back("end xz");
        EXPECT_EQ(p.recorder.take(), afterRelease) << c.name;
    }
}

// A modifier held at the press keeps its axis from the first event on: the source does not
// jump to the pointer and only then move along the free axis.
TEST(XYPad, ModifierHeldAtThePressKeepsItsAxisFromThePressOn)
{
    struct View {
        int view;
        int horizontal, vertical; // axis indices
        std::string mask;
    };
    const View views[] = {{0, 0, 2, "xz"}, {1, 2, 1, "yz"}, {2, 0, 1, "xy"}};
    struct Modifier {
        const char* name;
        juce::ModifierKeys mods;
        bool keepsHorizontal, keepsVertical;
    };
    const Modifier modifiers[] = {{"alt", alt, true, false}, {"ctrl", ctrl, false, true}, {"alt+ctrl", altCtrl, true, true}};
    const char* const axisNames[] = {"x", "y", "z"};
    const std::array<float, 3> start{2.0f, 1.5f, 3.0f};

    for (const auto& v : views)
        for (const auto& m : modifiers) {
            SCOPED_TRACE(std::string("view ") + std::to_string(v.view) + " " + m.name);
            Pad p;
            p.pad.setViewAndZoom(v.view, 2);
            for (int axis = 0; axis < 3; ++axis)
                p.pad.setAxisValue(axis, start[std::size_t(axis)], false);
            p.recorder.take();

            // The pointer lies 31 px and more away from the ring on both axes.
            const auto expectAt = [&](float h, float vv, const Calls& calls) {
                auto wanted = start;
                if (!m.keepsHorizontal)
                    wanted[std::size_t(v.horizontal)] = h;
                if (!m.keepsVertical)
                    wanted[std::size_t(v.vertical)] = vv;
                p.expectValues(wanted[0], wanted[1], wanted[2]);
                EXPECT_EQ(p.recorder.take(), calls);
            };
            Calls changes;
            if (!m.keepsHorizontal)
                changes.push_back(std::string("value ") + axisNames[v.horizontal]);
            if (!m.keepsVertical)
                changes.push_back(std::string("value ") + axisNames[v.vertical]);

            p.press(5.0f, -4.0f, m.mods);
            Calls pressCalls{"start " + v.mask};
            pressCalls.insert(pressCalls.end(), changes.begin(), changes.end());
            expectAt(5.0f, -4.0f, pressCalls);
            EXPECT_FALSE(p.canvas.isGhostVisible());
            p.drag(7.0f, -6.0f, m.mods);
            expectAt(7.0f, -6.0f, changes);
            Calls releaseCalls = changes;
            releaseCalls.push_back("end " + v.mask);
            p.release(7.0f, -6.0f, m.mods);
            expectAt(7.0f, -6.0f, releaseCalls);
        }
}

// The press is checked on the position it would store, as a drag is.
TEST(XYPad, PressWithAModifierIsCheckedWithTheHeldAxis)
{
    // Without Alt a press at (6, 0) puts the source 6 m away; with Alt the horizontal value
    // stays at 0 and the source would land on the listener.
    Pad p;
    p.pad.setAxisValue(2, 4.0f, false);
    p.press(6.0f, 0.0f, alt);
    EXPECT_EQ(p.recorder.take(), Calls{});
    EXPECT_TRUE(p.canvas.isGhostVisible());
    EXPECT_EQ(p.canvas.getGhostState(), XYCanvas::ghostOutOfRange);
    EXPECT_NEAR(p.canvas.getGhostPosition().x, p.pixel(0.0f, 0.0f).x, 1e-3f);
    EXPECT_NEAR(p.canvas.getGhostPosition().y, p.pixel(0.0f, 0.0f).y, 1e-3f);
    p.drag(6.0f, 3.0f, alt);
    p.release(6.0f, 3.0f, alt);
    EXPECT_EQ(p.recorder.take(), Calls{}); // the refused press takes the drag with it
    p.expectValues(0.0f, 0.0f, 4.0f);

    Pad q;
    q.pad.setAxisValue(2, 4.0f, false);
    q.press(6.0f, 0.0f);
    EXPECT_EQ(q.recorder.take(), (Calls{"start xz", "value x", "value z"}));
    q.release(6.0f, 0.0f);
}

TEST(XYPad, HeldAxisCountsInTheDistanceCheck)
{
    // With Alt the horizontal value stays at 0, so a pointer at (6, 0) would put the source
    // on the listener: refused, and the cross marks where the source would have gone.
    Pad p;
    p.press(0.0f, 4.0f);
    p.recorder.take();
    p.drag(6.0f, 0.0f, alt);
    EXPECT_EQ(p.recorder.take(), Calls{});
    EXPECT_TRUE(p.canvas.isGhostVisible());
    // The pointer is at 6 m, yet the cross stands at 0, the held value.
    EXPECT_NEAR(p.canvas.getGhostPosition().x, p.pixel(0.0f, 0.0f).x, 1e-3f);
    p.expectValues(0.0f, 0.0f, 4.0f);

    // With Ctrl the vertical value stays at 29 m: a pointer at 20 m across lies 20 m away,
    // the source would lie 35 m away.
    Pad q;
    // The widest step is needed because 29 m does not fit on the canvas at any other.
    q.pad.setViewAndZoom(0, 4);
    q.pad.setAxisValue(0, 1.0f, false);
    q.pad.setAxisValue(2, 29.0f, false);
    // Accepted: 1 m across and 29 m ahead is about 29.02 m away.
    q.press(1.0f, 29.0f);
    q.recorder.take();
    q.drag(20.0f, 0.0f, ctrl);
    EXPECT_EQ(q.recorder.take(), Calls{});
    q.expectValues(1.0f, 0.0f, 29.0f);
}

TEST(XYPad, PolarModeShowsTheCrossAndEditsNothing)
{
    Pad p;
    p.pad.setCartesianEnabled(false);
    for (const char* name : {"labelX", "labelY", "labelZ"})
        EXPECT_FALSE(p.label(name).isEnabled()) << name;
    p.press(4.0f, -2.0f);
    EXPECT_TRUE(p.canvas.isGhostVisible());
    EXPECT_EQ(p.canvas.getGhostState(), XYCanvas::ghostPolar);
    EXPECT_NEAR(p.canvas.getGhostPosition().x, p.pixel(4.0f, -2.0f).x, 1e-3f);
    EXPECT_NEAR(p.canvas.getGhostPosition().y, p.pixel(4.0f, -2.0f).y, 1e-3f);
    p.drag(5.0f, 5.0f);
    p.release(5.0f, 5.0f);
    // Outside polar mode this double click would be reported; here it has to stay silent too.
    p.doubleClick(5.0f, 5.0f, alt);
    EXPECT_EQ(p.recorder.take(), Calls{});
    p.expectValues(0.0f, 0.0f, 0.0f);

    p.pad.setCartesianEnabled(true);
    EXPECT_TRUE(p.label("labelX").isEnabled());
    // Back in cartesian mode a press works at once; the refused one before leaves nothing behind.
    p.press(4.0f, -2.0f);
    EXPECT_EQ(p.recorder.take(), (Calls{"start xz", "value x", "value z"}));
}

TEST(XYPad, PolarModeStartingMidDragEndsTheGesture)
{
    Pad p;
    p.press(3.0f, 3.0f);
    p.drag(4.0f, 4.0f);
    // The switch itself sends the end, with the button still down. Without it a listener would be
    // left with an open gesture, since the later release is ignored.
    p.pad.setCartesianEnabled(false);
    EXPECT_EQ(p.recorder.take(), (Calls{"start xz", "value x", "value z", "value x", "value z", "end xz"}));
    // The rest of that drag, its release and a later return to cartesian change nothing.
    p.drag(5.0f, 5.0f);
    // Returning to cartesian does not pick up the old drag; only a new press starts a gesture.
    p.pad.setCartesianEnabled(true);
    p.drag(6.0f, 6.0f);
    p.release(6.0f, 6.0f);
    EXPECT_EQ(p.recorder.take(), Calls{});
    p.expectValues(4.0f, 0.0f, 4.0f);
    // Switching to polar again with no gesture running says nothing.
    p.pad.setCartesianEnabled(false);
    EXPECT_EQ(p.recorder.take(), Calls{});
}

TEST(XYPad, GestureEndsWithTheAxesItBeganWithAfterAViewChange)
{
    Pad p;
    p.press(3.0f, 3.0f);
    EXPECT_EQ(p.recorder.take(), (Calls{"start xz", "value x", "value z"}));
    p.pad.setViewAndZoom(1, 2); // a state load during the drag
    p.drag(5.0f, 6.0f);
    p.release(5.0f, 6.0f);
    // Values follow the new view, z then y, but the end names x and z like the start, so a
    // listener closes exactly the axes it opened.
    EXPECT_EQ(p.recorder.take(), (Calls{"value z", "value y", "value z", "value y", "end xz"}));
    // The drag to (5, 6) in the side view sets z = 5 and y = 6; x keeps the 3 m of the press.
    p.expectValues(3.0f, 6.0f, 5.0f);
}

TEST(XYPad, TypedValuesAreLimitedAndChecked)
{
    struct Case {
        float x, y, z;    // before
        const char* axis; // label name
        const char* text;
        float expected;   // the axis's value after
        const char* shown;
        Calls calls;
    };
    const Case cases[] = {
        {0, 0, 0, "labelX", "100", 30.0f, "30.00", {"start x", "value x", "end x"}},
        {0, 0, 0, "labelZ", "-100", -30.0f, "-30.00", {"start z", "value z", "end z"}},
        {0, 1, 0, "labelY", "2.5", 2.5f, "2.50", {"start y", "value y", "end y"}},
        {0, 3, 0, "labelX", "4.126", 4.126f, "4.13", {"start x", "value x", "end x"}},
        // Refused: the label shows the current value again, and that value runs through the
        // same handling.
        {5, 0, 0, "labelX", "0", 5.0f, "5.00", {"start x", "value x", "end x"}},
        {0, 0, 25, "labelX", "20", 0.0f, "0.00", {"start x", "value x", "end x"}},
        {0, 0, 0, "labelY", "0.05", 0.0f, "0.00", {}},
        // Text that is no number changes nothing and shows the value again.
        {0, 0, 2, "labelX", "abc", 0.0f, "0.00", {}},
        {1, 0, 2, "labelX", "nan", 1.0f, "1.00", {}},
        {1, 0, 2, "labelX", "", 1.0f, "1.00", {}},
        {1, 0, 2, "labelX", "-", 1.0f, "1.00", {}},
        // Read as the panel's value boxes read it: a comma is a decimal point, any other
        // character ends the number, an exponent belongs to it.
        {0, 0, 2, "labelX", "4,5", 4.5f, "4.50", {"start x", "value x", "end x"}},
        {0, 0, 2, "labelX", "2x5", 2.0f, "2.00", {"start x", "value x", "end x"}},
        {0, 0, 2, "labelX", "1,2.3", 1.2f, "1.20", {"start x", "value x", "end x"}},
        {0, 0, 0, "labelX", "1e40", 30.0f, "30.00", {"start x", "value x", "end x"}},
        {0, 0, 0, "labelZ", "-inf", -30.0f, "-30.00", {"start z", "value z", "end z"}},
        {0, 0, 0, "labelZ", "-INF", -30.0f, "-30.00", {"start z", "value z", "end z"}},
    };
    for (const auto& c : cases) {
        Pad p;
        p.pad.setAxisValue(0, c.x, false);
        p.pad.setAxisValue(1, c.y, false);
        p.pad.setAxisValue(2, c.z, false);
        auto& label = p.label(c.axis);
        label.setText(c.text, juce::sendNotificationSync);
        const int axis = c.axis[5] - 'X';
        SCOPED_TRACE(std::string(c.axis) + " " + c.text);
        EXPECT_NEAR(p.pad.getAxisValue(axis), c.expected, 1e-6f);
        EXPECT_EQ(label.getText(), c.shown);
        EXPECT_EQ(p.recorder.take(), c.calls);
    }
}

TEST(XYPad, ValueTypedDuringADragJoinsItsGesture)
{
    Pad p;
    p.press(3.0f, 3.0f);
    // The typed y brings no start or end of its own, because the gesture for x and z is still
    // running. That gesture also ends with the axes it started with, without y.
    p.label("labelY").setText("2", juce::sendNotificationSync);
    p.release(3.0f, 3.0f);
    EXPECT_EQ(p.recorder.take(), (Calls{"start xz", "value x", "value z", "value y", "value x", "value z", "end xz"}));
    p.expectValues(3.0f, 2.0f, 3.0f);
}

TEST(XYPad, TypedValueMovesTheMarkerOnlyForAShownAxis)
{
    Pad p;
    p.pad.setAxisValue(0, 1.0f, false);
    // Kept to prove that a change of the hidden y does not move the marker at all.
    const auto before = p.canvas.getMarkerPosition();
    p.label("labelY").setText("6", juce::sendNotificationSync); // hidden in the top view
    EXPECT_EQ(p.canvas.getMarkerPosition(), before);
    p.label("labelZ").setText("6", juce::sendNotificationSync);
    EXPECT_NEAR(p.canvas.getMarkerPosition().y, p.pixel(1.0f, 6.0f).y, 1e-3f);
}

TEST(XYPad, SetAxisValueNotifiesOnlyWhenAsked)
{
    Pad p;
    p.pad.setAxisValue(2, 6.0f, false);
    EXPECT_EQ(p.recorder.take(), Calls{});
    EXPECT_EQ(p.label("labelZ").getText(), "6.00");
    // 6 m on a ±12 m canvas lies a quarter of the side from the top.
    EXPECT_NEAR(p.canvas.getMarkerPosition().y, canvasSide / 4, 1e-3f);
    // A value set from code is reported alone, without the start and end that surround a typed
    // value.
    p.pad.setAxisValue(1, -2.0f, true);
    EXPECT_EQ(p.recorder.take(), Calls{"value y"});
    EXPECT_FLOAT_EQ(p.pad.getAxisValue(1), -2.0f);
    // Axis numbers run from 0 to 2; another one is ignored and not reported.
    p.pad.setAxisValue(3, 1.0f, true); // no such axis
    EXPECT_EQ(p.recorder.take(), Calls{});
}

TEST(XYPad, AltDoubleClickAsksForTheDefaults)
{
    Pad p;
    p.doubleClick(2.0f, 2.0f, alt);
    EXPECT_EQ(p.recorder.take(), Calls{"double"});
    // Neither a plain nor a Ctrl double click asks for the defaults.
    p.doubleClick(2.0f, 2.0f, left);
    p.doubleClick(2.0f, 2.0f, ctrl);
    EXPECT_EQ(p.recorder.take(), Calls{});
}

TEST(XYPad, DoubleClickStopsWhenAListenerDeletesThePad)
{
    auto pad = std::make_unique<XYPad>(-30, 30, -30, 30, 0.0f, 0.0f, 0.0f, XYPad::DistanceRange{0.1f, 30.0f}, 2);
    pad->setSize(258, 282);
    struct Deleter : XYPad::Listener {
        // Points to the test's own pointer, so resetting it destroys the pad in the middle of its
        // notification and leaves null behind.
        std::unique_ptr<XYPad>* owner;
        int calls = 0;
        void xyPadValueChanged(XYPad*, bool, bool, bool) override {}
        void xyPadDragStarted(XYPad*, bool, bool, bool) override {}
        void xyPadDragEnded(XYPad*, bool, bool, bool) override {}
        void xyPadViewChanged(XYPad*) override {}
        void xyPadDoubleClicked(XYPad*) override
        {
            ++calls;
            owner->reset();
        }
    };
    Recorder first;
    Deleter second;
    second.owner = &pad;
    pad->addListener(&first);
    // The order matters: the deleting listener has to run first, or the other one would be called
    // before the pad is gone.
    pad->addListener(&second); // called first: the last registered goes first
    auto* canvas = findChild<XYCanvas>(*pad);
    pad->mouseDoubleClick(test::mouseEvent(*canvas, {100, 100}, alt, {100, 100}, 2));
    EXPECT_EQ(pad, nullptr);
    EXPECT_EQ(second.calls, 1);
    // The older listener hears nothing, so the notification stops as soon as the pad no longer
    // exists.
    EXPECT_EQ(first.calls, Calls{});
}

TEST(XYPad, ListenersRunNewestFirstOnceEachAndMayLeave)
{
    Pad p;
    // Writes its name to a log shared by several listeners, which shows the order between them; a
    // Recorder knows only its own calls.
    struct Named : Recorder {
        Calls* log;
        const char* name;
        // When set, the listener removes itself during its first call.
        XYPad* leaveFrom = nullptr;
        void xyPadViewChanged(XYPad*) override
        {
            log->push_back(name);
            if (leaveFrom != nullptr)
                leaveFrom->removeListener(this);
        }
    };
    p.pad.removeListener(&p.recorder);
    Calls log;
    Named a, b, c;
    a.log = b.log = c.log = &log;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    b.leaveFrom = &p.pad;
    p.pad.addListener(&a);
    p.pad.addListener(&b);
    // Added twice on purpose: b must appear only once in the log. The null listener after it must
    // be ignored.
    p.pad.addListener(&b);
    p.pad.addListener(nullptr);
    p.pad.addListener(&c);
    p.clickZoom(p.zoomIn());
    p.clickZoom(p.zoomIn());
    // The first click calls c, b and a. That b leaves during its call does not make the pad skip
    // a. The second click finds only c and a.
    EXPECT_EQ(log, (Calls{"c", "b", "a", "c", "a"}));
}

TEST(XYPad, WallsBeyondATenthOfAMetreGetALineAtTheirDistance)
{
    Pad p; // ±12 m: a metre is 258 / 24 pixels
    // 10.75 pixels; 129 is the middle of the canvas, where the listener is.
    const float metre = canvasSide / 24.0f;
    struct Case {
        void (XYPad::*set)(float);
        XYCanvas::Wall wall;
        float distance;
        bool visible;
        float position;
    };
    // 0.1 m is just not enough for a line and 0.11 m is. The position is kept up to date for a
    // hidden wall as well. Left, front and top lie towards smaller pixels: the front wall at 3 m
    // is at 129 - 32.25 = 96.75.
    const Case cases[] = {
        {&XYPad::setLeftWall, XYCanvas::leftWall, 0.1f, false, 129 - 0.1f * metre},
        {&XYPad::setLeftWall, XYCanvas::leftWall, 0.11f, true, 129 - 0.11f * metre},
        {&XYPad::setRightWall, XYCanvas::rightWall, 6.0f, true, 129 + 6 * metre},
        {&XYPad::setFrontWall, XYCanvas::frontWall, 3.0f, true, 129 - 3 * metre},
        {&XYPad::setBackWall, XYCanvas::backWall, 2.0f, true, 129 + 2 * metre},
        {&XYPad::setTopWall, XYCanvas::topWall, 1.5f, true, 129 - 1.5f * metre},
        {&XYPad::setBottomWall, XYCanvas::bottomWall, 0.0f, false, 129},
    };
    for (const auto& c : cases) {
        (p.pad.*c.set)(c.distance);
        EXPECT_EQ(p.canvas.isWallVisible(c.wall), c.visible) << c.wall << " " << c.distance;
        EXPECT_NEAR(p.canvas.getWallPosition(c.wall), c.position, 1e-3f) << c.wall << " " << c.distance;
    }
    // A zoom click moves the lines with the range: at ±20 m a metre is 258 / 40 pixels.
    p.clickZoom(p.zoomOut());
    // 6 m at 6.45 pixels each: 129 + 38.7 = 167.7.
    EXPECT_NEAR(p.canvas.getWallPosition(XYCanvas::rightWall), 129 + 6 * canvasSide / 40, 1e-3f);
    p.pad.setViewAndZoom(0, 0);
    // At ±3 m a metre is 43 pixels, so a front wall 3 m away lies exactly on the upper edge, at 0.
    EXPECT_NEAR(p.canvas.getWallPosition(XYCanvas::frontWall), 129 - 3 * canvasSide / 6, 1e-3f);
}

// The strongest alpha in a short column of pixels.
int alphaAround(const juce::Image& image, int x, int y0, int y1)
{
    // Looks one column to either side of x too, so a line may be off by a pixel through rounding.
    int alpha = 0;
    for (int y = y0; y <= y1; ++y)
        for (int dx = -1; dx <= 1; ++dx)
            alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x + dx, y).getAlpha()));
    return alpha;
}

TEST(XYPad, GuidesShowFromThePressAndVanishOnTheSixthTickAfterTheRelease)
{
    Pad p;
    p.pad.setStereo(false);
    // The marker comes to (64.5, 96.75). The samples below start 20 pixels under it, where only
    // the guide should be.
    p.press(-6.0f, 3.0f);
    EXPECT_FLOAT_EQ(p.canvas.getGuideLevel(), XYCanvas::guideLevelActive);
    const auto marker = p.canvas.getMarkerPosition();
    const int mx = juce::roundToInt(marker.x);
    const int my = juce::roundToInt(marker.y);
    // The vertical guide, well away from the marker circle.
    EXPECT_GT(alphaAround(test::paintOf(p.canvas), mx, my + 20, my + 30), 0);
    p.drag(-5.0f, 3.0f);
    p.release(-5.0f, 3.0f);
    EXPECT_TRUE(p.canvas.isTimerRunning(XYCanvas::guideTimerId));
    EXPECT_EQ(p.canvas.getTimerInterval(XYCanvas::guideTimerId), 125);
    // Read again, because the drag to -5 m moved the marker to x = 75.25 and the guide went with
    // it.
    const int x = juce::roundToInt(p.canvas.getMarkerPosition().x);
    for (int tick = 1; tick <= 5; ++tick) {
        // The ticks are called by hand, so the test neither waits nor depends on the clock. At 125
        // ms each, the six take 750 ms in real use.
        p.canvas.timerCallback(XYCanvas::guideTimerId);
        EXPECT_GT(p.canvas.getGuideLevel(), 0.0f) << tick;
        EXPECT_TRUE(p.canvas.isTimerRunning(XYCanvas::guideTimerId)) << tick;
    }
    EXPECT_GT(alphaAround(test::paintOf(p.canvas), x, my + 20, my + 30), 0);
    p.canvas.timerCallback(XYCanvas::guideTimerId);
    EXPECT_LE(p.canvas.getGuideLevel(), 0.0f);
    // The timer stops itself with the tick that uses up the level, so nothing keeps running while
    // the pad is idle.
    EXPECT_FALSE(p.canvas.isTimerRunning(XYCanvas::guideTimerId));
    EXPECT_EQ(alphaAround(test::paintOf(p.canvas), x, my + 20, my + 30), 0);
}

TEST(XYPad, RedCrossRunsThroughTheRefusedPoint)
{
    Pad p;
    p.pad.setStereo(false);
    p.press(0.0f, 0.0f);
    const auto image = test::paintOf(p.canvas);
    // Asks for a strong, nearly pure red, so that the marker or other light drawing is not taken
    // for the cross.
    const auto red = [&](int x, int y) {
        const auto c = image.getPixelAt(x, y);
        return c.getAlpha() > 100 && c.getRed() > 200 && c.getGreen() < 60;
    };
    // The middle, 129, is the border between the pixels 128 and 129, so the line may fall on
    // either.
    EXPECT_TRUE(red(129, 40) || red(128, 40)); // vertical line
    EXPECT_TRUE(red(220, 129) || red(220, 128)); // horizontal line
    // A point off both lines, to tell a cross from a filled canvas.
    EXPECT_FALSE(red(60, 60));
    // The caption is written across the top, left of the line as well.
    bool caption = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 100; x < 126; ++x)
            caption = caption || image.getPixelAt(x, y).getRed() > 100;
    EXPECT_TRUE(caption);
    p.pad.setAxisValue(0, 1.0f, false); // a new marker position hides the cross and its caption
    const auto cleared = test::paintOf(p.canvas);
    // Looks for red with a lower limit than above, 100 instead of 200, so a faint remainder is
    // found as well.
    bool anyRed = false;
    for (int y = 0; y < 258; ++y)
        for (int x = 0; x < 258; ++x)
            anyRed = anyRed || (cleared.getPixelAt(x, y).getRed() > 100 && cleared.getPixelAt(x, y).getGreen() < 60);
    EXPECT_FALSE(anyRed);
    EXPECT_FALSE(p.canvas.isGhostVisible());
}

// Which columns and rows of the canvas carry a drawn wall line.
struct Lines {
    std::vector<int> columns, rows;
};

Lines linesOf(const juce::Image& image)
{
    Lines lines;
    // A column counts only if it is drawn both near the top and near the bottom. A line across the
    // whole canvas passes; a marker or another short shape does not.
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, 3).getAlpha() > 60 && image.getPixelAt(x, image.getHeight() - 4).getAlpha() > 60)
            lines.columns.push_back(x);
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(3, y).getAlpha() > 60 && image.getPixelAt(image.getWidth() - 4, y).getAlpha() > 60)
            lines.rows.push_back(y);
    return lines;
}

bool near(const std::vector<int>& pixels, float position)
{
    // Compares the pixel's centre with the position and allows one pixel either way: for 107.5 the
    // columns 106, 107 and 108 match. An empty list never matches.
    return std::any_of(pixels.begin(), pixels.end(), [position](int p) { return std::abs(p + 0.5f - position) <= 1.0f; });
}

TEST(XYPad, WallLinesCrossTheCanvasInEachView)
{
    Pad p; // ±12 m
    const float metre = canvasSide / 24.0f;
    p.pad.setStereo(false);
    p.pad.setAxisValue(0, 5.0f, false);
    p.pad.setAxisValue(1, 5.0f, false);
    p.pad.setAxisValue(2, 5.0f, false);
    // Each wall gets its own distance, so a line found at a position can belong to one wall only:
    // left 107.5, right 161.25, front 86, back 182.75 and ceiling 64.5 pixels.
    p.pad.setLeftWall(2.0f);
    p.pad.setRightWall(3.0f);
    p.pad.setFrontWall(4.0f);
    p.pad.setBackWall(5.0f);
    p.pad.setTopWall(6.0f);
    p.pad.setBottomWall(0.1f); // too close to draw
    EXPECT_TRUE(linesOf(test::paintOf(p.canvas)).columns.empty()) << "walls are hidden until asked for";
    p.pad.setWallsVisible(true);

    // Top view: left and right across, front up and back down.
    auto lines = linesOf(test::paintOf(p.canvas));
    EXPECT_TRUE(near(lines.columns, 129 - 2 * metre));
    EXPECT_TRUE(near(lines.columns, 129 + 3 * metre));
    EXPECT_TRUE(near(lines.rows, 129 - 4 * metre));
    EXPECT_TRUE(near(lines.rows, 129 + 5 * metre));
    EXPECT_FALSE(near(lines.rows, 129 - 6 * metre)); // the ceiling is not in this plane

    // Side view: back on the left, front on the right, ceiling up; the floor is too close.
    p.pad.setViewAndZoom(1, 2);
    lines = linesOf(test::paintOf(p.canvas));
    // z runs to the right in this view, so the front wall, drawn upwards in the top view, is now a
    // column right of the middle.
    EXPECT_TRUE(near(lines.columns, 129 + 4 * metre));
    EXPECT_TRUE(near(lines.columns, 129 - 5 * metre));
    EXPECT_TRUE(near(lines.rows, 129 - 6 * metre));
    EXPECT_FALSE(near(lines.rows, 129 + 0.1f * metre));
    // The left wall belongs to x, which this view does not show.
    EXPECT_FALSE(near(lines.columns, 129 - 2 * metre));

    // Back view: left and right across, ceiling up.
    p.pad.setViewAndZoom(2, 2);
    lines = linesOf(test::paintOf(p.canvas));
    EXPECT_TRUE(near(lines.columns, 129 - 2 * metre));
    EXPECT_TRUE(near(lines.columns, 129 + 3 * metre));
    EXPECT_TRUE(near(lines.rows, 129 - 6 * metre));
    // The front wall belongs to z, which is hidden in the back view.
    EXPECT_FALSE(near(lines.rows, 129 - 4 * metre));
}

} // namespace

// The editor feeds the pad everything 30 times a second while any parameter is automated.
// Only what changes the drawing repaints, and only the part that draws it: the canvas (with
// the background under it), a label, or the background for a new view or zoom.
TEST(XYPad, RepaintsOnlyWhatAChangeRedraws)
{
    using R = juce::Rectangle<int>;
    using Areas = std::vector<R>;
    const R canvas(0, 0, 258, 258), labelX(84, 264, 30, 12), labelY(128, 264, 30, 12);
    const R topViewButton(0, 258, 26, 24), sideViewButton(24, 258, 25, 24);

    // A stereo source with walls in the top view, fed as the editor does it.
    struct Shown {
        float x = 2.0f, y = 1.0f, z = 3.0f;
        XYCanvas::Position left{1.0f, 1.0f, 3.0f}, right{3.0f, 1.0f, 3.0f};
        bool stereo = true, walls = true;
        float left_ = 4.0f, right_ = 5.0f, front = 6.0f, back = 7.0f, top = 3.0f, bottom = 2.0f;
    };
    const auto feed = [](XYPad& pad, const Shown& s) {
        pad.setAxisValue(0, s.x, false);
        pad.setAxisValue(1, s.y, false);
        pad.setAxisValue(2, s.z, false);
        pad.setStereo(s.stereo);
        pad.setRightPoint(s.right.x, s.right.y, s.right.z);
        pad.setLeftPoint(s.left.x, s.left.y, s.left.z);
        pad.setFrontWall(s.front);
        pad.setBackWall(s.back);
        pad.setTopWall(s.top);
        pad.setBottomWall(s.bottom);
        pad.setLeftWall(s.left_);
        pad.setRightWall(s.right_);
        pad.setWallsVisible(s.walls);
    };

    struct Case {
        const char* name;
        std::function<void(Shown&)> before; // what is shown before the counting starts
        std::function<void(Shown&)> change;
        std::function<void(XYPad&)> call; // a call other than a feed, when given
        Areas areas;
    };
    const auto none = [](Shown&) {};
    const Case cases[] = {
        {"the same values again", none, none, {}, {}},
        {"x, shown across", none, [](Shown& s) { s.x = 2.5f; }, {}, {canvas, labelX}},
        {"y, the hidden axis", none, [](Shown& s) { s.y = 2.0f; }, {}, {labelY}},
        {"a channel across", none, [](Shown& s) { s.left.x = 0.5f; }, {}, {canvas}},
        {"a channel along the hidden axis", none, [](Shown& s) { s.left.y = 4.0f; }, {}, {}},
        {"a mono input", none, [](Shown& s) { s.stereo = false; }, {}, {canvas}},
        {"a channel of a mono input", [](Shown& s) { s.stereo = false; }, [](Shown& s) { s.left.x = 0.5f; }, {}, {}},
        {"a wall across the view", none, [](Shown& s) { s.left_ = 4.5f; }, {}, {canvas}},
        {"a wall along the hidden axis", none, [](Shown& s) { s.top = 4.5f; }, {}, {}},
        {"a wall out of the way", none, [](Shown& s) { s.front = 0.05f; }, {}, {canvas}},
        {"walls hidden", none, [](Shown& s) { s.walls = false; }, {}, {canvas}},
        {"a wall while the walls are hidden", [](Shown& s) { s.walls = false; }, [](Shown& s) { s.left_ = 4.5f; }, {}, {}},
        {"the shown view and zoom", none, none, [](XYPad& pad) { pad.setViewAndZoom(0, 2); }, {}},
        {"another view", none, none, [](XYPad& pad) { pad.setViewAndZoom(1, 2); }, {canvas, topViewButton, sideViewButton}},
        {"another zoom", none, none, [](XYPad& pad) { pad.setViewAndZoom(0, 3); }, {canvas}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pad p;
        p.pad.setVisible(true); // only a visible component asks for repaints
        Shown shown;
        c.before(shown);
        feed(p.pad, shown);
        auto& repaints = test::RepaintCounter::attachTo(p.pad);
        if (c.call)
            c.call(p.pad);
        c.change(shown);
        feed(p.pad, shown);
        EXPECT_EQ(repaints.areas(), c.areas);
    }
}
