/*
 * Draws the fixed scale behind the curves, placing the frequency lines with the same axis mapping
 * that the curves use, so both line up at equal bounds.
 */
#include "editor/graph/FrequencyResponseGridComponent.h"

namespace halvox {

namespace {
constexpr float lineWidth = 1.2f;
constexpr float centreLineWidth = 2.0f;
} // namespace

FrequencyResponseGridComponent::FrequencyResponseGridComponent(const FrequencyAxis& a) : axis(a)
{
    setInterceptsMouseClicks(false, false);
}

void FrequencyResponseGridComponent::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());

    g.setColour(lineColour);
    for (int i = 1; i <= 9; ++i) {
        // The fifth line is the centre line, drawn below in its own colour and width, after the
        // frequency lines so that it covers them where they cross.
        if (i == 5)
            continue;
        const float y = static_cast<float>(i) * height / 10.0f;
        g.drawLine(0.0f, y, width, y, lineWidth);
    }
    for (const int f : gridFrequencies) {
        // On the 500 Hz to 20 kHz axis, 1 kHz at width 800 lands at 0.301 / 1.602 * 800, about
        // 150.
        const float x = axis.toX(f, width);
        g.drawLine(x, 0.0f, x, height, lineWidth);
    }

    g.setColour(centreLineColour);
    g.drawLine(0.0f, height / 2.0f, width, height / 2.0f, centreLineWidth);

    g.setColour(labelColour);
    g.drawText("dB rel", juce::Rectangle<int>(4, 3, 35, 14), juce::Justification::centredLeft, false);
    g.drawText("Hz", juce::Rectangle<int>(getWidth() - 26, getHeight() - 17, 20, 14), juce::Justification::centredRight,
               false);
}

} // namespace halvox
