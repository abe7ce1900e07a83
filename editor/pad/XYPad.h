#pragma once

#include "editor/pad/XYCanvas.h"
#include "editor/pad/XYCanvasBackground.h"
#include "editor/widgets/Highlightable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace halvox {

class XyToggleButton;
class XzToggleButton;
class ZyToggleButton;

// The source position on a square canvas, seen from the top (x across, z up), the side
// (z across, y up) or the back (x across, y up), with five zoom steps from ±3 m to ±30 m.
// The user drags the marker or types the three coordinates; the pad holds x, y, z in metres
// and tells its listeners, which turn the changes into parameter changes inside gestures.
class XYPad : public juce::Component, public juce::Button::Listener, public juce::Label::Listener {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The values of the flagged axes changed.
        virtual void xyPadValueChanged(XYPad* pad, bool x, bool y, bool z) = 0;
        // A change gesture begins for the flagged axes.
        virtual void xyPadDragStarted(XYPad* pad, bool x, bool y, bool z) = 0;
        // The gesture of the flagged axes ends.
        virtual void xyPadDragEnded(XYPad* pad, bool x, bool y, bool z) = 0;
        // A zoom or view button was clicked; read getZoom and getView.
        virtual void xyPadViewChanged(XYPad* pad) = 0;
        // Alt + double click on the pad.
        virtual void xyPadDoubleClicked(XYPad* pad) = 0;
    };

    // The allowed distance of the source from the listener, in metres.
    struct DistanceRange {
        float minimum;
        float maximum;
    };

    enum View { viewXZ = 0, viewZY = 1, viewXY = 2 };
    static constexpr int zoomSteps = 5;

    XYPad(int rangeMinimum, int rangeMaximum, int typedMinimum, int typedMaximum, float x, float y, float z,
          DistanceRange distanceRange, int zoomStep);
    ~XYPad() override;

    void setAxisValue(int axis, float value, bool notify);
    float getAxisValue(int axis) const;
    int getView() const { return canvas.getView(); }
    int getZoom() const { return zoom; }

    // Shows a stored view and zoom step without telling the listeners.
    void setViewAndZoom(int view, int zoomStep);
    void setCartesianEnabled(bool enabled);
    bool isCartesianEnabled() const { return cartesianEnabled; }
    void setStereo(bool stereo);
    void setLeftPoint(float x, float y, float z);
    void setRightPoint(float x, float y, float z);
    void setWallsVisible(bool visible);

    void setLeftWall(float distance);
    void setRightWall(float distance);
    void setTopWall(float distance);
    void setBottomWall(float distance);
    void setFrontWall(float distance);
    void setBackWall(float distance);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;

private:
    struct AxisMask {
        bool x = false, y = false, z = false;
    };

    juce::Point<float> valueToPixel(float horizontal, float vertical) const;
    juce::Point<float> pixelToValue(juce::Point<float> pixel) const;
    AxisMask displayedAxes() const;
    static AxisMask single(int axis);
    bool isInDistanceRange(float x, float y, float z) const;

    void updateAxis(int axis);
    void updateMarker();
    void setWall(XYCanvas::Wall wall, float distance);
    void updateWall(XYCanvas::Wall wall);
    void updateWalls();
    void selectView(int view);
    void zoomIn();
    void zoomOut();
    void zoomTowards(int zoomStep);
    void zoomChanged();

    // Where a pointer at (horizontal, vertical) metres puts the source: Alt keeps the
    // horizontal value, Ctrl the vertical one.
    struct PointerTarget {
        int horizontal = 0, vertical = 0;
        bool setHorizontal = true, setVertical = true;
        juce::Point<float> value;
        std::array<float, 3> position{};
    };
    PointerTarget pointerTarget(juce::Point<float> value, const juce::ModifierKeys& mods) const;
    // The red cross where a refused pointer would have put the source.
    void showRefused(const PointerTarget& target);
    void applyTarget(const PointerTarget& target);
    // Sets the pointer's position as a drag or a release does; refuses it, showing the red
    // cross, when the position it would give lies outside the distance range.
    void applyPointer(const juce::MouseEvent& e);
    void beginGesture(AxisMask axes);
    void endGesture();
    void notifyValueChanged(AxisMask axes);

    bool cartesianEnabled = true;
    float rangeMinimum, rangeMaximum;
    float typedMaximum, typedMinimum;
    std::array<float, XYCanvas::wallCount> walls{};
    static constexpr std::array<float, zoomSteps> zoomTable{0.0f, 3.0f, 6.0f, 8.0f, 10.0f};
    std::array<float, 3> values;
    int zoom = zoomSteps - 1;
    bool mouseDownAccepted = false;
    bool gestureActive = false;
    // The axes of the running gesture: it ends with the axes it began with, whatever the
    // view shows meanwhile.
    AxisMask gestureAxes;
    DistanceRange distanceRange;

    XYCanvasBackground background;
    XYCanvas canvas;
    std::unique_ptr<juce::ImageButton> zoomInButton, zoomOutButton;
    std::array<std::unique_ptr<Highlightable<juce::Label>>, 3> labels;
    std::unique_ptr<XzToggleButton> xzButton;
    std::unique_ptr<ZyToggleButton> zyButton;
    std::unique_ptr<XyToggleButton> xyButton;
    juce::ListenerList<Listener> listeners;

    float markerDiameter = 6.0f;
    juce::Rectangle<int> canvasBounds{0, 0, 258, 258};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(XYPad)
};

} // namespace halvox
