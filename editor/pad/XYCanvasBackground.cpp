#include "editor/pad/XYCanvasBackground.h"

#include <BinaryData.h>

#include <array>

namespace halvox {

namespace {

// Points into the embedded resource data and owns nothing.
struct ImageData {
    const char* data;
    int size;
};

// Grids by zoom step, from the closest (±3 m) to the widest (±30 m).
const std::array<ImageData, 5>& gridImages()
{
    static const std::array<ImageData, 5> images{{
        {BinaryData::xypad_10x_png, BinaryData::xypad_10x_pngSize},
        {BinaryData::xypad_5x_png, BinaryData::xypad_5x_pngSize},
        {BinaryData::xypad_2_5x_png, BinaryData::xypad_2_5x_pngSize},
        {BinaryData::xypad_1_5x_png, BinaryData::xypad_1_5x_pngSize},
        {BinaryData::xypad_1x_png, BinaryData::xypad_1x_pngSize},
    }};
    return images;
}

// View icons: top, side, back.
const std::array<ImageData, 3>& viewIcons()
{
    static const std::array<ImageData, 3> images{{
        {BinaryData::xypad_icon_top_png, BinaryData::xypad_icon_top_pngSize},
        {BinaryData::xypad_icon_side_png, BinaryData::xypad_icon_side_pngSize},
        {BinaryData::xypad_icon_back_png, BinaryData::xypad_icon_back_pngSize},
    }};
    return images;
}

// An index outside the table draws nothing, so a zoom step of 5 leaves out the grid but keeps the
// icon.
template <std::size_t N>
void drawStretched(juce::Graphics& g, const std::array<ImageData, N>& images, int index, juce::Rectangle<float> area)
{
    if (index < 0 || index >= static_cast<int>(N))
        return;
    const auto& entry = images[static_cast<std::size_t>(index)];
    // The cache spares decoding the PNG on each repaint. stretchToFit fills the area even if that
    // changes the image's proportions.
    g.drawImage(juce::ImageCache::getFromMemory(entry.data, entry.size), area, juce::RectanglePlacement::stretchToFit);
}

} // namespace

XYCanvasBackground::XYCanvasBackground(int zoomStep, int initialView) : zoom(zoomStep), view(initialView)
{
    // The pad handles every press; the background only draws.
    setInterceptsMouseClicks(false, false);
}

// Both images are stretched on every paint, the costliest drawing of the pad: only a new
// image repaints.
void XYCanvasBackground::setZoom(int zoomStep)
{
    if (zoomStep == zoom)
        return;
    zoom = zoomStep;
    repaint();
}

void XYCanvasBackground::setView(int newView)
{
    if (newView == view)
        return;
    view = newView;
    repaint();
}

void XYCanvasBackground::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // The grid goes first, or it would cover the icon.
    drawStretched(g, gridImages(), zoom, area);
    drawStretched(g, viewIcons(), view, area);
}

} // namespace halvox
