#include "editor/pad/XYCanvas.h"

#include "editor/widgets/Fonts.h"

#include <algorithm>

namespace halvox {

namespace {

const juce::Colour stereoLineColour{0, 87, 91};

const char* ghostCaption(int state)
{
    switch (state) {
    case XYCanvas::ghostOutOfRange: return "Range";
    case XYCanvas::ghostPolar: return "Polar";
    // A blank caption, so a ghost without a known reason shows just the cross.
    default: return " ";
    }
}

} // namespace

XYCanvas::XYCanvas(float minimum, float maximum, Position start)
    : rangeMinimum(minimum), rangeMaximum(maximum), rangeWidth(maximum - minimum), left(start), right(start)
{
}

// The editor feeds the canvas 30 times a second while anything is automated, mostly with
// what it shows already: every setter repaints only when what the canvas draws changes.

void XYCanvas::setRange(float minimum, float maximum)
{
    if (minimum == rangeMinimum && maximum == rangeMaximum)
        return;
    rangeMinimum = minimum;
    rangeMaximum = maximum;
    rangeWidth = maximum - minimum;
    // The marker and the walls come in pixels from the pad; the channel markers move here.
    if (stereoInput)
        repaint();
}

void XYCanvas::setView(int newView, int horizontal, int vertical)
{
    if (newView == view && horizontal == horizontalAxis && vertical == verticalAxis)
        return;
    view = newView;
    horizontalAxis = horizontal;
    verticalAxis = vertical;
    repaint();
}

void XYCanvas::setView(int newView)
{
    if (newView == view)
        return;
    view = newView;
    repaint();
}

void XYCanvas::setMarkerDiameter(float diameter)
{
    if (diameter == markerDiameter)
        return;
    markerDiameter = diameter;
    repaint();
}

void XYCanvas::setMarkerPosition(juce::Point<float> pixel)
{
    const bool changed = pixel != marker || ghostVisible;
    marker = pixel;
    ghostVisible = false;
    ghostState = ghostNone;
    if (changed)
        repaint();
}

void XYCanvas::showGhost(juce::Point<float> pixel)
{
    ghost = pixel;
    ghostVisible = true;
    repaint();
}

void XYCanvas::setWall(Wall wall, bool visible, float pixelPosition)
{
    const bool wasDrawn = drawsWall(wall);
    const bool moved = pixelPosition != wallPosition[wall];
    wallVisible[wall] = visible;
    wallPosition[wall] = pixelPosition;
    if (wasDrawn != drawsWall(wall) || (moved && wasDrawn))
        repaint();
}

bool XYCanvas::drawsWall(Wall wall) const
{
    if (!wallsShown || !wallVisible[wall])
        return false;
    switch (view) {
    case 0: return wall == leftWall || wall == rightWall || wall == frontWall || wall == backWall;
    case 1: return wall == frontWall || wall == backWall || wall == topWall || wall == bottomWall;
    case 2: return wall == leftWall || wall == rightWall || wall == topWall || wall == bottomWall;
    default: return false;
    }
}

void XYCanvas::setWallsShown(bool shown)
{
    if (shown == wallsShown)
        return;
    wallsShown = shown;
    repaint();
}

void XYCanvas::setLeftPosition(Position p) { setChannelPosition(left, p); }

void XYCanvas::setRightPosition(Position p) { setChannelPosition(right, p); }

void XYCanvas::setChannelPosition(Position& channel, Position p)
{
    // Only the two shown axes move the channel's marker.
    const bool moved = toPixel(p) != toPixel(channel);
    channel = p;
    if (moved && stereoInput)
        repaint();
}

void XYCanvas::setStereoInput(bool stereo)
{
    if (stereo == stereoInput)
        return;
    stereoInput = stereo;
    repaint();
}

void XYCanvas::mouseEnter(const juce::MouseEvent&) { setMouseCursor(juce::MouseCursor::CrosshairCursor); }

void XYCanvas::showGuides()
{
    // The pointer is replaced by the guide lines while a button is held.
    setMouseCursor(juce::MouseCursor::NoCursor);
    // Each drag event sets the level again, so it is back at its full value whenever the pointer
    // moves.
    guideLevel = guideLevelActive;
    repaint();
}

void XYCanvas::mouseDown(const juce::MouseEvent&) { showGuides(); }

void XYCanvas::mouseDrag(const juce::MouseEvent&) { showGuides(); }

void XYCanvas::mouseUp(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    // The countdown starts with the release, so the guides stay up for a moment afterwards.
    startTimer(guideTimerId, guideTimerIntervalMs);
    repaint();
}

void XYCanvas::timerCallback(int timerId)
{
    if (timerId != guideTimerId)
        return;
    // Rounding leaves a hair above 0 after five steps of 0.1 from 0.5, so the sixth tick, about
    // 750 ms after the release, stops the timer. The level then ends near -0.1, which is why the
    // tests compare with 0 instead of looking for equality.
    guideLevel -= guideLevelStep;
    if (guideLevel <= 0.0f)
        stopTimer(guideTimerId);
    repaint();
}

juce::Point<float> XYCanvas::toPixel(const Position& p) const
{
    // An empty or reversed range would divide by zero or mirror the picture.
    if (rangeWidth <= 0.0f)
        return {};
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // Vertical values grow upwards while pixels grow downwards, hence the 1 minus. With a range of
    // -3 to 3 on a 600 x 600 canvas, 1.5 on both axes gives 4.5 / 6 = 0.75, so x = 450 and y =
    // 150.
    return {(p[horizontalAxis] - rangeMinimum) / rangeWidth * w,
            (1.0f - (p[verticalAxis] - rangeMinimum) / rangeWidth) * h};
}

void XYCanvas::paint(juce::Graphics& g)
{
    // The level is only a gate: the line colours do not depend on it.
    if (guideLevel > 0.0f)
        paintGuides(g);
    if (stereoInput)
        paintStereoMarkers(g);

    g.setColour(markerColour);
    g.drawEllipse(juce::Rectangle<float>(markerDiameter, markerDiameter).withCentre(marker), markerStrokeWidth);

    if (wallsShown)
        paintWalls(g);
}

void XYCanvas::paintGuides(juce::Graphics& g) const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (ghostVisible) {
        g.setColour(ghostColour);
        g.drawLine(ghost.x, 0.0f, ghost.x, h, 1.0f);
        g.drawLine(0.0f, ghost.y, w, ghost.y, 1.0f);
        // At full strength: the red at three quarters could not be read on the dark grid.
        g.setFont(juce::Font());
        g.drawText(ghostCaption(ghostState), juce::Rectangle<int>(0, 0, 256, 16), juce::Justification::centred, true);
        return;
    }
    // Each guide fades from the marker towards both ends of the canvas.
    const auto clear = markerColour.withAlpha(0.0f);
    juce::ColourGradient vertical(clear, marker.x, 0.0f, clear, marker.x, h, false);
    vertical.addColour(h > 0.0f ? std::clamp(marker.y / h, 0.0f, 1.0f) : 0.0, markerColour);
    g.setGradientFill(vertical);
    g.drawLine(marker.x, 0.0f, marker.x, h, 1.0f);

    juce::ColourGradient horizontal(clear, 0.0f, marker.y, clear, w, marker.y, false);
    horizontal.addColour(w > 0.0f ? std::clamp(marker.x / w, 0.0f, 1.0f) : 0.0, markerColour);
    g.setGradientFill(horizontal);
    g.drawLine(0.0f, marker.y, w, marker.y, 1.0f);
}

void XYCanvas::paintStereoMarkers(juce::Graphics& g) const
{
    const auto l = toPixel(left);
    const auto r = toPixel(right);
    g.setColour(stereoLineColour);
    g.drawLine({marker, r}, 1.0f);
    g.drawLine({marker, l}, 1.0f);

    g.setColour(markerColour);
    // One pixel wider than the source marker's outline diameter.
    const float dot = markerDiameter + 1.0f;
    g.fillEllipse(juce::Rectangle<float>(dot, dot).withCentre(l));
    g.fillEllipse(juce::Rectangle<float>(dot, dot).withCentre(r));

    g.setFont(getHeeboRegularFont().withHeight(11.0f));
    // The two boxes mirror each other: the L is centred 7 pixels left of its dot, the R 7 pixels
    // right, both just below.
    g.drawText("L", juce::Rectangle<int>(juce::roundToInt(l.x - 15.0f), juce::roundToInt(l.y), 16, 16),
               juce::Justification::centred, false);
    g.drawText("R", juce::Rectangle<int>(juce::roundToInt(r.x - 1.0f), juce::roundToInt(r.y), 16, 16),
               juce::Justification::centred, false);
}

void XYCanvas::paintWalls(juce::Graphics& g) const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(markerColour);
    // Takes x as an argument because the side view mirrors it; the horizontal helper can read the
    // stored position itself.
    const auto vertical = [&](Wall wall, float x) {
        if (wallVisible[wall])
            g.drawLine(x, 0.0f, x, h, wallLineWidth);
    };
    const auto horizontal = [&](Wall wall) {
        if (wallVisible[wall])
            g.drawLine(0.0f, wallPosition[wall], w, wallPosition[wall], wallLineWidth);
    };
    switch (view) {
    case 0: // top view: x across, z up
        vertical(leftWall, wallPosition[leftWall]);
        vertical(rightWall, wallPosition[rightWall]);
        horizontal(frontWall);
        horizontal(backWall);
        break;
    case 1: // side view: z across, y up; the front and back positions are measured downwards
        // A front wall stored at 100 on a 600 wide canvas is drawn at x = 500.
        vertical(frontWall, w - wallPosition[frontWall]);
        vertical(backWall, w - wallPosition[backWall]);
        horizontal(topWall);
        horizontal(bottomWall);
        break;
    case 2: // back view: x across, y up
        vertical(leftWall, wallPosition[leftWall]);
        vertical(rightWall, wallPosition[rightWall]);
        horizontal(topWall);
        horizontal(bottomWall);
        break;
    default:
        break;
    }
}

} // namespace halvox
