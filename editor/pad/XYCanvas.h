#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvox {

// The XY pad's drawing area: the source marker, its guide lines, the red cross of a refused
// position, the walls of the room and the markers of a stereo input's two channels. It holds
// pixel positions only; the pad converts metres and tells it what to draw.
class XYCanvas : public juce::Component, public juce::MultiTimer {
public:
    enum Wall { leftWall, frontWall, rightWall, topWall, backWall, bottomWall, wallCount };
    enum GhostState { ghostNone = 0, ghostOutOfRange = 1, ghostPolar = 2 };

    // The timer that fades the guide lines out after a release.
    static constexpr int guideTimerId = 2;
    static constexpr int guideTimerIntervalMs = 125;
    // The guide level that a press or a drag sets, and its step per timer tick.
    static constexpr float guideLevelActive = 0.5f;
    static constexpr float guideLevelStep = 0.1f;

    struct Position {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float operator[](int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
    };

    XYCanvas(float rangeMinimum, float rangeMaximum, Position start);

    void setRange(float minimum, float maximum);
    float getRangeMinimum() const { return rangeMinimum; }
    float getRangeMaximum() const { return rangeMaximum; }

    // The view and the axes it shows; any other view number draws no walls.
    void setView(int view, int horizontalAxis, int verticalAxis);
    void setView(int view);
    int getView() const { return view; }
    int getHorizontalAxis() const { return horizontalAxis; }
    int getVerticalAxis() const { return verticalAxis; }

    void setMarkerDiameter(float diameter);
    // Moves the marker and hides the ghost.
    void setMarkerPosition(juce::Point<float> pixel);
    juce::Point<float> getMarkerPosition() const { return marker; }

    void setGhostState(int state) { ghostState = state; }
    int getGhostState() const { return ghostState; }
    void showGhost(juce::Point<float> pixel);
    bool isGhostVisible() const { return ghostVisible; }
    juce::Point<float> getGhostPosition() const { return ghost; }

    void setWall(Wall wall, bool visible, float pixelPosition);
    bool isWallVisible(Wall wall) const { return wallVisible[wall]; }
    float getWallPosition(Wall wall) const { return wallPosition[wall]; }
    void setWallsShown(bool shown);

    void setLeftPosition(Position p);
    void setRightPosition(Position p);
    void setStereoInput(bool stereo);

    float getGuideLevel() const { return guideLevel; }
    juce::Colour getMarkerColour() const { return markerColour; }
    juce::Colour getGhostColour() const { return ghostColour; }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void timerCallback(int timerId) override;

private:
    juce::Point<float> toPixel(const Position& p) const;
    // A wall's line is drawn: walls shown, the wall far enough away and across this view.
    bool drawsWall(Wall wall) const;
    void setChannelPosition(Position& channel, Position p);
    void paintGuides(juce::Graphics& g) const;
    void paintStereoMarkers(juce::Graphics& g) const;
    void paintWalls(juce::Graphics& g) const;
    void showGuides();

    std::array<bool, wallCount> wallVisible{};
    std::array<float, wallCount> wallPosition{};
    bool wallsShown = false;

    int ghostState = ghostNone;
    bool ghostVisible = false;
    juce::Point<float> marker, ghost;
    float markerDiameter = 6.0f;
    const juce::Colour markerColour{81, 232, 216};
    const juce::Colour ghostColour{255, 0, 0};

    float rangeMinimum, rangeMaximum, rangeWidth;
    float markerStrokeWidth = 2.0f;
    float wallLineWidth = 1.0f;
    float guideLevel = 0.0f;

    int view = 0, horizontalAxis = 0, verticalAxis = 2;

    Position left, right;
    bool stereoInput = true;
};

} // namespace halvox
