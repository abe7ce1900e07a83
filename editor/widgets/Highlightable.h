#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace halvox {

// Any widget that can be outlined while the host highlights its parameter.
template <typename T>
class Highlightable : public T {
public:
    template <typename... Args>
    explicit Highlightable(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    // Repaints only when what is drawn changes.
    void setHighlighted(bool on, juce::Colour colour)
    {
        if (on && (!highlighted || colour != highlightColour)) {
            highlightColour = colour;
            highlighted = true;
            this->repaint();
        } else if (!on && highlighted) {
            highlighted = false;
            this->repaint();
        }
    }

    bool isHighlighted() const { return highlighted; }
    juce::Colour getHighlightColour() const { return highlightColour; }

    void paint(juce::Graphics& g) override
    {
        T::paint(g);
        if (highlighted) {
            g.setColour(highlightColour);
            g.drawRect(this->getLocalBounds(), 1);
        }
    }

private:
    bool highlighted = false;
    juce::Colour highlightColour;
};

} // namespace halvox
