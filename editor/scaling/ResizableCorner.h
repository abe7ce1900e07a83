#pragma once

#include "editor/scaling/ScalePresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvox {

// The window's resize corner, drawn with the embedded corner drawing.
class ResizableCorner : public juce::ResizableCornerComponent {
public:
    ResizableCorner(juce::Component* componentToResize, juce::ComponentBoundsConstrainer* constrainer);

    void resized() override;
    // The drawing is all there is to see.
    void paint(juce::Graphics&) override {}

private:
    std::unique_ptr<juce::Drawable> drawing;
};

// A corner that keeps itself a square of about 10 pixels times the scale at the
// bottom-right of its parent.
class ScaledResizableCorner : public ResizableCorner, public IScaleComponent {
public:
    using ResizableCorner::ResizableCorner;

    void setScale(float s) override;
    void resized() override;

private:
    float scale = 1.0f;
};

} // namespace halvox
