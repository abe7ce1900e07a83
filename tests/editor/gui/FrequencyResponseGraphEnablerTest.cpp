/*
 * Moves a simulated mouse through a list of positions in a test window and checks at each stop
 * that either the pad or the graph is visible, and not both. The enabled state of the slider is
 * set before the mouse moves, so the enabler meets the new state when the mouse event arrives. At
 * the end the enabler is destroyed, and one more move over the slider must leave the pad in place.
 */
#include "editor/graph/FrequencyResponseGraphEnabler.h"

#include "support/PeerWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace halvox;
using test::PeerWindow;

TEST(FrequencyResponseGraphEnabler, TheGraphTakesThePadsPlaceWhileTheMouseIsOverTheClarityControl)
{
    ASSERT_NE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "needs an X display";
    PeerWindow window;
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox); // the panel's sliders have none
    juce::Component box, pad, graph;
    juce::Label boxLabel; // the value box's text, a child of the box
    slider.setBounds(400, 100, 100, 30);
    box.setBounds(400, 140, 100, 30);
    boxLabel.setBounds(10, 5, 80, 20);
    box.addAndMakeVisible(boxLabel);
    pad.setBounds(71, 84, 258, 282);
    graph.setBounds(pad.getBounds());
    for (juce::Component* c : std::initializer_list<juce::Component*>{&slider, &box, &pad})
        window.panel.addAndMakeVisible(c);
    // The graph is added without being shown, unlike the other three, so the pad has its place to
    // itself when the enabler is created.
    window.panel.addChildComponent(graph);
    auto enabler = std::make_unique<FrequencyResponseGraphEnabler>(slider, box, pad, graph);

    struct Step {
        const char* what;
        juce::Point<float> at;
        bool enabled, graphShown;
    };
    // The box covers x 400 to 500 and y 140 to 170, and its label x 410 to 490 and y 145 to 165.
    // So (405, 145) hits the box itself and (450, 155) hits the label, and both must count as the
    // box.
    for (const Step& s : {Step{"nowhere", {700, 400}, true, false}, Step{"over the slider", {450, 115}, true, true},
                          Step{"off it", {700, 400}, true, false}, Step{"over the box", {405, 145}, true, true},
                          Step{"over the box's text", {450, 155}, true, true}, Step{"off it", {700, 400}, true, false},
                          Step{"over a disabled slider", {450, 115}, false, false},
                          Step{"off it", {700, 400}, false, false}, Step{"over the slider", {450, 115}, true, true},
                          Step{"off it once it was disabled", {700, 400}, false, false}}) {
        slider.setEnabled(s.enabled);
        window.mouse(s.at, false);
        EXPECT_EQ(graph.isVisible(), s.graphShown) << s.what;
        EXPECT_EQ(pad.isVisible(), !s.graphShown) << s.what;
    }

    enabler.reset(); // no longer listening
    window.mouse({450, 115}, false);
    EXPECT_TRUE(pad.isVisible());
    EXPECT_FALSE(graph.isVisible());
}

} // namespace
