#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox {

// The XY pad's grid for the zoom step with the icon of the view on top of it.
class XYCanvasBackground : public juce::Component {
public:
    XYCanvasBackground(int zoomStep, int view);

    void setZoom(int zoomStep);
    int getZoom() const { return zoom; }
    void setView(int view);
    int getView() const { return view; }

    void paint(juce::Graphics& g) override;

private:
    int zoom;
    int view;
};

} // namespace halvox
