#pragma once

#include "editor/graph/FrequencyAxis.h"
#include "editor/widgets/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvox {

// The graph's scale: dB lines, the -4.5 dB centre line, the decade lines and the axis names.
// Transparent: the panel shows through.
class FrequencyResponseGridComponent : public juce::Component {
public:
    explicit FrequencyResponseGridComponent(const FrequencyAxis& axis);

    void paint(juce::Graphics& g) override;

    static constexpr std::array<int, 4> gridFrequencies{1000, 2000, 5000, 10000};
    juce::Colour getLabelColour() const { return labelColour; }

private:
    const FrequencyAxis& axis;
    const juce::Colour lineColour{37, 39, 42};
    const juce::Colour centreLineColour{16, 139, 135};
    // The panel's caption grey: the axis names must read on the dark panel.
    const juce::Colour labelColour = palette::caption();
};

} // namespace halvox
