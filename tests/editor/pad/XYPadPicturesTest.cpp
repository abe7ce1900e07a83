#include "editor/pad/XYPad.h"
#include "support/MouseEvents.h"
#include "support/PictureFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Contact sheets of the XY pad, to be looked at: every view at the closest and the widest
// zoom step with a room and a stereo input; the red cross with both captions, the guides
// of a press and a value being typed.

namespace {

using namespace halvox;

const juce::Colour panel{16, 24, 28};
constexpr float scale = 2.0f; // the pad's images are made at twice its size

struct Tile {
    std::string caption;
    // Gets the canvas as well as the pad, since a press has to reach both.
    std::function<void(XYPad&, XYCanvas&)> setUp;
};

std::unique_ptr<XYPad> makePad()
{
    auto pad = std::make_unique<XYPad>(-30, 30, -30, 30, 0.0f, 0.0f, 0.0f, XYPad::DistanceRange{0.1f, 30.0f}, 2);
    pad->setSize(258, 282);
    return pad;
}

XYCanvas& canvasOf(XYPad& pad)
{
    // The pad offers its canvas only as a child component, so it is searched by type. The
    // reference is valid as long as the pad lives.
    for (auto* child : pad.getChildren())
        if (auto* canvas = dynamic_cast<XYCanvas*>(child))
            return *canvas;
    throw std::logic_error("no canvas");
}

void furnish(XYPad& pad)
{
    pad.setAxisValue(0, 1.2f, false);
    pad.setAxisValue(1, 0.6f, false);
    pad.setAxisValue(2, 1.5f, false);
    pad.setStereo(true);
    // The two points lie around the source set above: x (0.7 + 1.7) / 2 = 1.2 and z (1.8 + 1.2) /
    // 2 = 1.5.
    pad.setLeftPoint(0.7f, 0.6f, 1.8f);
    pad.setRightPoint(1.7f, 0.6f, 1.2f);
    // Every wall is nearer than 3 m, so even the closest zoom step has room for them.
    pad.setLeftWall(2.0f);
    pad.setRightWall(2.5f);
    pad.setFrontWall(2.8f);
    pad.setBackWall(1.5f);
    pad.setTopWall(1.0f);
    pad.setBottomWall(1.6f);
    pad.setWallsVisible(true);
}

void press(XYPad& pad, XYCanvas& canvas, juce::Point<float> at)
{
    const auto e = test::mouseEvent(canvas, at, juce::ModifierKeys::leftButtonModifier, at);
    // Canvas first, then pad. No release follows, so the tile is painted with the button still
    // down.
    canvas.mouseDown(e);
    pad.mouseDown(e);
}

void writeSheet(const std::string& file, const std::vector<Tile>& tiles, int columns)
{
    const int tileWidth = juce::roundToInt(258 * scale), tileHeight = juce::roundToInt(282 * scale);
    const int captionHeight = 36, gap = 24;
    // Rounds up so that a last, partly filled row gets its space: 4 tiles in 2 columns give (4 +
    // 1) / 2 = 2 rows.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    juce::Image sheet(juce::Image::RGB, gap + columns * (tileWidth + gap), gap + rows * (tileHeight + captionHeight + gap), true);
    juce::Graphics g(sheet);
    g.fillAll(panel);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        auto pad = makePad();
        auto& canvas = canvasOf(*pad);
        tiles[i].setUp(*pad, canvas);
        const auto shot = test::paintOf(*pad, scale);
        // Tiles fill the grid row by row: index 4 of 3 columns lands in column 1, row 1, at x = 24
        // + 540 = 564 and y = 24 + 624 = 648.
        const int x = gap + static_cast<int>(i) % columns * (tileWidth + gap);
        const int y = gap + static_cast<int>(i) / columns * (tileHeight + captionHeight + gap);
        g.setColour(juce::Colours::lightgrey);
        g.setFont(20.0f);
        g.drawText(tiles[i].caption, x, y, tileWidth, captionHeight - 6, juce::Justification::centredLeft);
        g.drawImageAt(shot, x, y + captionHeight);
    }
    EXPECT_TRUE(test::writePicture(sheet, file)) << file;
}

TEST(XYPadPictures, ViewsAtTheClosestAndWidestZoom)
{
    std::vector<Tile> tiles;
    const char* names[] = {"top (XZ)", "side (ZY)", "back (XY)"};
    // Zoom is the outer loop, so with three columns each row of the sheet shows one zoom step.
    for (const int zoom : {0, 4})
        for (const int view : {0, 1, 2})
            tiles.push_back({std::string(names[view]) + (zoom == 0 ? ", zoom 0 (3 m)" : ", zoom 4 (30 m)"),
                             [view, zoom](XYPad& pad, XYCanvas&) {
                                 furnish(pad);
                                 pad.setViewAndZoom(view, zoom);
                             }});
    writeSheet("pad-views.png", tiles, 3);
}

TEST(XYPadPictures, RedCrossGuidesAndTyping)
{
    const std::vector<Tile> tiles{
        {"refused press: Range", [](XYPad& pad, XYCanvas& canvas) {
             pad.setStereo(false);
             pad.setAxisValue(0, 3.0f, false);
             pad.setAxisValue(2, -2.0f, false);
             press(pad, canvas, {129.0f, 129.0f});
         }},
        {"press in polar mode: Polar", [](XYPad& pad, XYCanvas& canvas) {
             pad.setStereo(false);
             pad.setAxisValue(0, 3.0f, false);
             pad.setAxisValue(2, -2.0f, false);
             pad.setCartesianEnabled(false);
             press(pad, canvas, {70.0f, 60.0f});
         }},
        {"accepted press: guides, walls", [](XYPad& pad, XYCanvas& canvas) {
             furnish(pad);
             pad.setStereo(false);
             pad.setViewAndZoom(0, 1);
             press(pad, canvas, {170.0f, 90.0f});
         }},
        // Without a window the editor has no focus, so the selection is drawn at half strength;
        // the window test draws a focused one (menus-and-value-box.png).
        {"typing into x, unfocused", [](XYPad& pad, XYCanvas&) {
             furnish(pad);
             for (auto* child : pad.getChildren())
                 if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getName() == "labelX")
                     label->showEditor();
         }},
    };
    writeSheet("pad-states.png", tiles, 2);
}

} // namespace
