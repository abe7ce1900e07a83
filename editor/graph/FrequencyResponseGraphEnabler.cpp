/*
 * Swaps the pad and the graph on mouse enter and exit, listening on the slider and the value box.
 * The destructor unregisters from both, so they must outlive this object.
 */
#include "editor/graph/FrequencyResponseGraphEnabler.h"

namespace halvox {

FrequencyResponseGraphEnabler::FrequencyResponseGraphEnabler(juce::Component& claritySlider, juce::Component& box,
                                                             juce::Component& pad, juce::Component& g)
    : slider(claritySlider), valueBox(box), xyPad(pad), graph(g)
{
    slider.addMouseListener(this, false);
    // The value box is a label inside a component: the mouse is over either.
    valueBox.addMouseListener(this, true);
}

FrequencyResponseGraphEnabler::~FrequencyResponseGraphEnabler()
{
    valueBox.removeMouseListener(this);
    slider.removeMouseListener(this);
}

void FrequencyResponseGraphEnabler::mouseEnter(const juce::MouseEvent&)
{
    if (!slider.isEnabled())
        return;
    xyPad.setVisible(false);
    graph.setVisible(true);
}

// Unlike mouseEnter this does not ask whether the slider is enabled: if it was disabled under the
// mouse, the pad still comes back.
void FrequencyResponseGraphEnabler::mouseExit(const juce::MouseEvent&)
{
    xyPad.setVisible(true);
    graph.setVisible(false);
}

} // namespace halvox
