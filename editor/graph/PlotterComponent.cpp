/*
 * Turns dB values into paths and strokes them. The paths are built when values arrive, with the
 * bounds of that moment, and paint only draws them. A resize therefore empties both curves, and
 * they stay empty until new values are set.
 */
#include "editor/graph/PlotterComponent.h"

#include <cmath>

namespace halvox {

namespace {
constexpr float strokeWidth = 1.5f;
} // namespace

PlotterComponent::Curve::Curve(juce::Rectangle<float> b, const FrequencyAxis& a, float offset)
    : bounds(b), axis(&a), dbOffset(offset)
{
}

void PlotterComponent::Curve::set(const std::vector<float>& db, double frequencyStep)
{
    ++updates;
    path.clear();
    const float width = bounds.getWidth();
    const float height = bounds.getHeight();
    bool started = false;
    for (std::size_t i = 0; i < db.size(); ++i) {
        const double f = static_cast<double>(i) * frequencyStep;
        // Bin 0 lies at 0 Hz, below the axis, so it is dropped before toX would take its
        // logarithm. A value skipped in mid-curve leaves no gap: the next lineTo bridges it.
        if (!axis->contains(f) || !std::isfinite(db[i]))
            continue;
        const float x = axis->toX(f, width);
        // At height 300 one dB is 5 pixels: -4.5 dB gives 150, the centre, 25.5 dB gives 0, the
        // top, and -34.5 dB gives 300, the bottom.
        const float y = -(height / dbRange) * (db[i] + dbOffset) + height / 2.0f;
        if (!started)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
        started = true;
    }
}

void PlotterComponent::Curve::reset(juce::Rectangle<float> newBounds)
{
    bounds = newBounds;
    path.clear();
}

PlotterComponent::PlotterComponent(const FrequencyAxis& a)
    : axis(a), plain({}, a, dbOffset), clarity({}, a, dbOffset)
{
    setInterceptsMouseClicks(false, false);
}

void PlotterComponent::setPlainCurve(const std::vector<float>& db, double frequencyStep)
{
    plain.set(db, frequencyStep);
    repaint();
}

void PlotterComponent::setClarityCurve(const std::vector<float>& db, double frequencyStep)
{
    clarity.set(db, frequencyStep);
    repaint();
}

void PlotterComponent::paint(juce::Graphics& g)
{
    g.setColour(plainColour);
    g.strokePath(plain.getPath(), juce::PathStrokeType(strokeWidth));
    g.setColour(clarityColour);
    g.strokePath(clarity.getPath(), juce::PathStrokeType(strokeWidth));
}

void PlotterComponent::resized()
{
    plain.reset(getLocalBounds().toFloat());
    clarity.reset(getLocalBounds().toFloat());
}

} // namespace halvox
