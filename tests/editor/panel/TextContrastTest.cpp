#include "editor/kit/BoolValue.h"
#include "editor/panel/HalvoxKorvoControl.h"
#include "editor/widgets/ComboBoxes.h"
#include "editor/widgets/Fonts.h"
#include "editor/widgets/SliderTextBox.h"

#include "support/Contrast.h"
#include "support/MouseEvents.h"
#include "support/Painting.h"

#include "PanelBackground.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Every text of the window against what it is drawn on. For each one the text colour comes
// from the colour the widget or its look-and-feel holds for it, the background from the
// same or from the panel's art under it; both must be at least 4.5 : 1 apart. The text is
// also rendered (at four times its size, so that the strokes have fully covered pixels) to
// check that those are the colours drawn: a colour nobody draws with proves nothing.

namespace {

using namespace halvox;
using R = juce::Rectangle<int>;

constexpr float scale = 4.0f;
// Rounding of the renderer's blending and of the scaled art.
constexpr int tolerance = 3;

R scaled(R r) { return (r.toFloat() * scale).getSmallestIntegerContainer(); }

// The colour most pixels of the panel's art have under an area of the panel (the art is
// drawn at twice the panel's size).
juce::Colour artUnder(R panelArea)
{
    const auto art = juce::ImageCache::getFromMemory(PanelBackground::panelBackground_png,
                                                     PanelBackground::panelBackground_pngSize);
    return test::measureText(art, panelArea * 2).background;
}

// One text: what the colours say and what was drawn.
struct Expected {
    std::string name;
    juce::Colour text, background;
};

void check(const Expected& e, const juce::Image& shot, R area)
{
    SCOPED_TRACE(e.name);
    EXPECT_GE(test::contrastRatio(e.text, e.background), test::minimumTextContrast)
        << "text " << e.text.toDisplayString(false) << " on " << e.background.toDisplayString(false);
    const auto drawn = test::measureText(shot, scaled(area));
    EXPECT_TRUE(test::nearlySame(drawn.background, e.background, tolerance))
        << "drawn on " << drawn.background.toDisplayString(false) << ", expected " << e.background.toDisplayString(false);
    EXPECT_TRUE(test::nearlySame(drawn.text, e.text, tolerance))
        << "drawn in " << drawn.text.toDisplayString(false) << ", expected " << e.text.toDisplayString(false);
    EXPECT_GE(drawn.ratio(), test::minimumTextContrast);
}

// The label's text colour as the label draws it: at half opacity while disabled.
juce::Colour labelTextOn(const juce::Label& label, juce::Colour background)
{
    const auto colour = label.findColour(juce::Label::textColourId);
    return test::over(label.isEnabled() ? colour : colour.withMultipliedAlpha(0.5f), background);
}

juce::Label& padLabel(XYPad& pad, const juce::String& name)
{
    for (auto* child : pad.getChildren())
        if (child->getName() == name)
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return *label;
    throw std::logic_error("no label " + name.toStdString());
}

template <typename T>
T& childOf(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*>(child))
            return *typed;
    throw std::logic_error("no such child");
}

// A slider presenter of the panel: its slider and its value box.
struct Presenter {
    ISliderPresenter* presenter;
    juce::Slider* slider;
    juce::Component* box;
};

template <typename T>
Presenter presenterOf(SliderPresenter<T>& p)
{
    return {&p, &p.getSlider(), &p.getTextBox()};
}

class TextContrast : public ::testing::Test {
protected:
    TextContrast()
    {
        engineReady.set(true);
        panel.roomMenu.addItem("Medium Recording Hall", 6);
        panel.roomMenu.setSelectedId(6, juce::dontSendNotification);
        panel.outputCombo.addItem("Binaural (2CH)", 2);
        panel.outputCombo.setSelectedId(2, juce::dontSendNotification);
        for (const auto& p : presenters())
            p.presenter->setValue(p.slider->proportionOfLengthToValue(0.6));
        panel.xyPad.setAxisValue(0, 2.0f, false);
        panel.xyPad.setAxisValue(2, -4.0f, false);
    }

    std::vector<Presenter> presenters()
    {
        auto& p = panel;
        return {presenterOf(p.azimuth),        presenterOf(p.elevation),         presenterOf(p.distance),
                presenterOf(p.azimuthScale),   presenterOf(p.occlusion),         presenterOf(p.stereoWidth),
                presenterOf(p.directLevel),    presenterOf(p.distanceScale),     presenterOf(p.roomSize),
                presenterOf(p.reverbLowPass),  presenterOf(p.reverbHighPass),    presenterOf(p.reverbLevel),
                presenterOf(p.leftWall),       presenterOf(p.frontWall),         presenterOf(p.rightWall),
                presenterOf(p.topWall),        presenterOf(p.backWall),          presenterOf(p.bottomWall),
                presenterOf(p.reflectionLowPass), presenterOf(p.reflectionHighPass), presenterOf(p.reflectionLevel),
                presenterOf(p.clarity),        presenterOf(p.masterGain),        presenterOf(p.lfeGain)};
    }

    // Every value text of the panel (the value boxes and the pad's coordinates) as drawn now.
    void checkValueTexts(const std::string& state)
    {
        const juce::Image shot = test::paintOf(panel, scale);
        for (const auto& p : presenters()) {
            auto& label = childOf<juce::Label>(*p.box);
            const R area = p.box->getBounds();
            const auto background = artUnder(area);
            check({state + " " + p.slider->getName().toStdString(), labelTextOn(label, background), background}, shot,
                  area);
        }
        for (const char* name : {"labelX", "labelY", "labelZ"}) {
            auto& label = padLabel(panel.xyPad, name);
            const R area = label.getBounds() + panel.xyPad.getPosition();
            const auto background = artUnder(area);
            check({state + " " + name, labelTextOn(label, background), background}, shot, area);
        }
    }

    BoolValue engineReady;
    HalvoxKorvoControl panel{engineReady};
};

TEST_F(TextContrast, ValueBoxesAndPadCoordinatesReadWhileEnabled) { checkValueTexts("enabled"); }

TEST_F(TextContrast, ValueBoxesAndPadCoordinatesReadWhileDisabled)
{
    for (const auto& p : presenters())
        p.presenter->setEnabled(false);
    panel.xyPad.setCartesianEnabled(false);
    checkValueTexts("disabled");
}

// The characters selected while a value is typed are drawn on the selection. The label's
// editor only lives while it has the keyboard focus (losing it ends the edit), and with
// the focus the selection is drawn at full strength; the window test draws it.
TEST_F(TextContrast, SelectedTextOfATypedValueReadsOnTheSelection)
{
    std::vector<std::pair<std::string, juce::Label*>> labels;
    for (const auto& p : presenters())
        labels.emplace_back(p.slider->getName().toStdString(), &childOf<juce::Label>(*p.box));
    for (const char* name : {"labelX", "labelY", "labelZ"})
        labels.emplace_back(name, &padLabel(panel.xyPad, name));
    for (auto& [name, label] : labels) {
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr) << name;
        const auto selection = editor->findColour(juce::TextEditor::highlightColourId);
        const auto text = editor->findColour(juce::TextEditor::highlightedTextColourId);
        EXPECT_EQ(selection.getAlpha(), 255) << name;
        EXPECT_GE(test::contrastRatio(text, selection), test::minimumTextContrast)
            << name << ": " << text.toDisplayString(false) << " on " << selection.toDisplayString(false);
        // A caret of another colour would stand over the first selected character.
        EXPECT_EQ(editor->findColour(juce::CaretComponent::caretColourId), selection) << name;
        label->hideEditor(true);
    }
}

// The chosen room and output format in their boxes.
TEST_F(TextContrast, ComboBoxTextReadsOnItsField)
{
    const juce::Image shot = test::paintOf(panel, scale);
    for (juce::ComboBox* box : {static_cast<juce::ComboBox*>(&panel.roomMenu), static_cast<juce::ComboBox*>(&panel.outputCombo)}) {
        auto& label = childOf<juce::Label>(*box);
        const R area = (label.getBounds() + box->getPosition()).getIntersection(box->getBounds());
        const auto background = artUnder(area);
        check({box->getName().toStdString(), labelTextOn(label, background), background}, shot, area);
    }
}

// Items of both pop-up menus as their look draws them into an open menu: normal, chosen
// (ticked), under the pointer, greyed out, and the section headings.
TEST(MenuTextContrast, EveryItemReadsOnTheMenu)
{
    ComboBox24px format("outputComboBox_", getLatoMediumFont(), 12.5f);
    ComboBox36px room("RoomPreset");
    for (juce::ComboBox* box : {static_cast<juce::ComboBox*>(&format), static_cast<juce::ComboBox*>(&room)}) {
        auto& look = box->getLookAndFeel();
        const auto menu = look.findColour(juce::PopupMenu::backgroundColourId);
        const auto lit = test::over(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), menu);
        struct Case {
            std::string name;
            bool active, highlighted, ticked, header;
            juce::Colour text, background;
        };
        const std::string n = box->getName().toStdString();
        const Case cases[] = {
            {n + " item", true, false, false, false, look.findColour(juce::PopupMenu::textColourId), menu},
            {n + " chosen item", true, false, true, false, look.findColour(juce::PopupMenu::textColourId), menu},
            {n + " highlighted item", true, true, false, false, look.findColour(juce::PopupMenu::highlightedTextColourId), lit},
            {n + " chosen item highlighted", true, true, true, false,
             look.findColour(juce::PopupMenu::highlightedTextColourId), lit},
            {n + " greyed-out item", false, false, false, false, look.findColour(ComboBoxLookAndFeel::inactiveTextColourId),
             menu},
            {n + " greyed-out chosen item", false, false, true, false,
             look.findColour(ComboBoxLookAndFeel::inactiveTextColourId), menu},
            {n + " heading", true, false, false, true, look.findColour(juce::PopupMenu::headerTextColourId), menu},
        };
        for (const auto& c : cases) {
            // One item inside a menu window's background, as the menu lays it out.
            const R item(6, 6, 200, 24);
            juce::Image shot(juce::Image::ARGB, int(212 * scale), int(36 * scale), true);
            {
                juce::Graphics g(shot);
                g.addTransform(juce::AffineTransform::scale(scale));
                const auto options = juce::PopupMenu::Options().withTargetComponent(box);
                look.drawPopupMenuBackgroundWithOptions(g, 212, 36, options);
                if (c.header) {
                    look.drawPopupMenuSectionHeaderWithOptions(g, item, "Ambisonics", options);
                } else {
                    juce::PopupMenu::Item entry("Concert Hall 1");
                    entry.isEnabled = c.active;
                    entry.isTicked = c.ticked;
                    look.drawPopupMenuItemWithOptions(g, item, c.highlighted, entry, options);
                }
            }
            // The text, right of the chevron's place.
            check({c.name, c.text, c.background}, shot, item.withTrimmedLeft(24).reduced(0, 1));
        }
    }
}

// The pad's own texts on its grid: the caption of the red cross and the channel letters.
TEST(PadTextContrast, CrossCaptionsAndChannelLettersReadOnTheGrid)
{
    struct Case {
        std::string name;
        std::function<void(XYPad&, XYCanvas&)> setUp;
        R area; // in canvas pixels
        std::function<juce::Colour(const XYCanvas&)> text;
    };
    const auto press = [](XYPad& pad, XYCanvas& canvas, juce::Point<float> at) {
        const auto e = test::mouseEvent(canvas, at, juce::ModifierKeys::leftButtonModifier, at);
        canvas.mouseDown(e);
        pad.mouseDown(e);
    };
    const Case cases[] = {
        // Pressed far from the caption, so that the cross's lines miss the word.
        {"Range",
         [&](XYPad& pad, XYCanvas& canvas) {
             pad.setAxisValue(1, 29.99f, false); // every point of the top view is beyond 30 m
             press(pad, canvas, {20.0f, 240.0f});
         },
         R(100, 0, 56, 16), [](const XYCanvas& c) { return c.getGhostColour(); }},
        {"Polar",
         [&](XYPad& pad, XYCanvas& canvas) {
             pad.setCartesianEnabled(false);
             press(pad, canvas, {20.0f, 240.0f});
         },
         R(100, 0, 56, 16), [](const XYCanvas& c) { return c.getGhostColour(); }},
        // The left channel's letter sits left of and below its dot: at (-6, 6) m of ±12 m.
        {"L",
         [](XYPad& pad, XYCanvas&) {
             pad.setStereo(true);
             pad.setAxisValue(0, 0.0f, false);
             pad.setAxisValue(2, -6.0f, false);
             pad.setLeftPoint(-6.0f, 0.0f, 6.0f);
             pad.setRightPoint(6.0f, 0.0f, 6.0f);
         },
         R(50, 65, 14, 16), [](const XYCanvas& c) { return c.getMarkerColour(); }},
        {"R",
         [](XYPad& pad, XYCanvas&) {
             pad.setStereo(true);
             pad.setAxisValue(0, 0.0f, false);
             pad.setAxisValue(2, -6.0f, false);
             pad.setLeftPoint(-6.0f, 0.0f, 6.0f);
             pad.setRightPoint(6.0f, 0.0f, 6.0f);
         },
         R(195, 65, 14, 16), [](const XYCanvas& c) { return c.getMarkerColour(); }},
    };
    for (const auto& c : cases) {
        XYPad pad(-30, 30, -30, 30, 0.0f, 0.0f, 0.0f, {0.1f, 30.0f}, 2);
        pad.setSize(258, 282);
        auto& canvas = childOf<XYCanvas>(pad);
        c.setUp(pad, canvas);
        // What the grid alone shows there.
        auto& grid = childOf<XYCanvasBackground>(pad);
        const auto background = test::measureText(test::paintOf(grid, scale), scaled(c.area)).background;
        check({c.name, c.text(canvas), background}, test::paintOf(pad, scale), c.area);
    }
}

// The axis names of the graph that takes the pad's place, on the panel.
TEST_F(TextContrast, GraphAxisNamesReadOnThePanel)
{
    panel.xyPad.setVisible(false);
    panel.graph.setVisible(true);
    const auto& grid = childOf<FrequencyResponseGridComponent>(panel.graph);
    const juce::Image shot = test::paintOf(panel, scale);
    const R inGrid[] = {R(4, 3, 35, 14), R(grid.getWidth() - 26, grid.getHeight() - 17, 20, 14)};
    for (const R& r : inGrid) {
        const R area = panel.getLocalArea(&grid, r);
        const auto background = artUnder(area);
        check({"graph " + area.toString().toStdString(), grid.getLabelColour(), background}, shot, area);
    }
}

// The notice over the panel and the version label.
TEST_F(TextContrast, NoticeAndVersionRead)
{
    engineReady.set(false);
    ASSERT_TRUE(panel.warningOverlay.isVisible());
    const juce::Image shot = test::paintOf(panel, scale);
    // The notice is white on the panel darkened under its veil.
    const auto notice = test::measureText(shot, scaled(R(330, 90, 300, 300)));
    EXPECT_TRUE(test::nearlySame(notice.text, juce::Colours::white, tolerance)) << notice.text.toDisplayString(false);
    EXPECT_GE(notice.ratio(), test::minimumTextContrast);

    // The version shows in the output frame's corner while it is held down.
    engineReady.set(true);
    panel.versionFlag.set(true);
    const auto& label = panel.versionLabel.getLabel();
    ASSERT_TRUE(label.isVisible());
    const juce::Image plain = test::paintOf(panel, scale);
    const R area = panel.getLocalArea(&label, label.getLocalBounds());
    check({"version", label.findColour(juce::Label::textColourId), artUnder(area)}, plain, area);
}

} // namespace
