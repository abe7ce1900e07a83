#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// Shows the graph in place of the XY pad while the mouse is over the Clarity slider or its
// value box, as long as the slider is enabled; leaving either brings the pad back.
class FrequencyResponseGraphEnabler : public juce::MouseListener {
public:
    FrequencyResponseGraphEnabler(juce::Component& claritySlider, juce::Component& valueBox, juce::Component& xyPad,
                                  juce::Component& graph);
    ~FrequencyResponseGraphEnabler() override;

    FrequencyResponseGraphEnabler(const FrequencyResponseGraphEnabler&) = delete;
    FrequencyResponseGraphEnabler& operator=(const FrequencyResponseGraphEnabler&) = delete;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    juce::Component& slider;
    juce::Component& valueBox;
    juce::Component& xyPad;
    juce::Component& graph;
};

} // namespace halvox
