#pragma once

#include "editor/graph/FrequencyAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace halvox {

// The two magnitude curves of the graph: the response as it is and with Clarity applied.
class PlotterComponent : public juce::Component {
public:
    // One curve: dB values at equally spaced frequencies, drawn between the axis' limits.
    // -dbOffset lies on the centre line, dbRange spans the height.
    class Curve {
    public:
        Curve(juce::Rectangle<float> bounds, const FrequencyAxis& axis, float dbOffset);

        // Value i belongs to i * frequencyStep Hz and is drawn there, the first one included;
        // values outside the axis or not finite are left out.
        void set(const std::vector<float>& db, double frequencyStep);
        // New bounds and an empty path.
        void reset(juce::Rectangle<float> newBounds);
        const juce::Path& getPath() const { return path; }
        // How often set ran: tells a recompute from none.
        int getUpdateCount() const { return updates; }

        static constexpr float dbRange = 60.0f;

    private:
        juce::Rectangle<float> bounds;
        const FrequencyAxis* axis;
        float dbOffset;
        juce::Path path;
        int updates = 0;
    };

    explicit PlotterComponent(const FrequencyAxis& axis);

    void setPlainCurve(const std::vector<float>& db, double frequencyStep);
    void setClarityCurve(const std::vector<float>& db, double frequencyStep);
    const Curve& getPlainCurve() const { return plain; }
    const Curve& getClarityCurve() const { return clarity; }

    void paint(juce::Graphics& g) override;
    // New bounds start both curves empty; the next update fills them.
    void resized() override;

    static constexpr float dbOffset = 4.5f;

private:
    const FrequencyAxis& axis;
    Curve plain;
    Curve clarity;
    const juce::Colour plainColour{0xff019fa0};
    const juce::Colour clarityColour{81, 232, 216};
};

} // namespace halvox
