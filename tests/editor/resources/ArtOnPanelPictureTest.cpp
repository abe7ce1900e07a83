// The artwork as the real panel paints it: every widget at a typical value over the panel
// background, at scale 1 and 2, to judge the art where it is used.
#include "editor/panel/HalvoxKorvoControl.h"

#include "support/PictureFile.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Paints a real HalvoxKorvoControl off screen and saves what it shows as two pictures, one per
// scale. setTypicalValues moves the sliders, toggles, menus and pad to fixed settings first; the
// test then paints that same panel twice without setting it up again. The only check is that each
// picture gets written, so whether the art looks right is left to the person who opens it.
void setTypicalValues(halvox::HalvoxKorvoControl& panel)
{
    // Values are in each control's own units, not fractions from 0 to 1, so -40.0 and 12000.0 can
    // stand in one table.
    const std::pair<halvox::ISliderPresenter*, double> values[] = {
        {&panel.azimuth, -40.0},
        {&panel.elevation, 20.0},
        {&panel.distance, 6.7},
        {&panel.azimuthScale, 1.5},
        {&panel.distanceScale, 0.6},
        {&panel.occlusion, 0.3},
        {&panel.stereoWidth, 60.0},
        {&panel.directLevel, 0.0},
        {&panel.clarity, 50.0},
        {&panel.roomSize, 80.0},
        {&panel.reverbLowPass, 12000.0},
        {&panel.reverbHighPass, 120.0},
        {&panel.reverbLevel, -6.0},
        {&panel.leftWall, 11.0},
        {&panel.frontWall, 8.5},
        {&panel.rightWall, 10.5},
        {&panel.topWall, 5.5},
        {&panel.backWall, 8.0},
        {&panel.bottomWall, 1.8},
        {&panel.reflectionLowPass, 20000.0},
        {&panel.reflectionHighPass, 20.0},
        {&panel.reflectionLevel, -3.5},
        {&panel.masterGain, 0.0},
        {&panel.lfeGain, -96.0},
    };
    for (const auto& [presenter, value] : values)
        presenter->setValue(value);

    panel.reverbToggle.setToggleState(true, juce::dontSendNotification);
    panel.reflectionsToggle.setToggleState(true, juce::dontSendNotification);
    panel.realtimeToggle.setToggleState(true, juce::dontSendNotification);
    panel.bassBoostToggle.setToggleState(true, juce::dontSendNotification);
    panel.connectionLight.setConnected(true);

    // Selecting index 0 needs an entry to select, so an empty menu is given one; a menu that
    // already has entries keeps them.
    if (panel.roomMenu.getNumItems() == 0)
        panel.roomMenu.addItem("Concert Hall", 1);
    panel.roomMenu.setSelectedItemIndex(0, juce::dontSendNotification);
    if (panel.outputCombo.getNumItems() == 0)
        panel.outputCombo.addItem("Binaural", 1);
    panel.outputCombo.setSelectedItemIndex(0, juce::dontSendNotification);

    panel.xyPad.setAxisValue(0, -4.31f, false);
    panel.xyPad.setAxisValue(1, 0.0f, false);
    panel.xyPad.setAxisValue(2, 5.1f, false);
}
} // namespace

TEST(ArtOnPanel, PanelWithEveryWidgetAtATypicalValue)
{
    halvox::BoolValue engineReady;
    engineReady.set(true);
    halvox::HalvoxKorvoControl panel(engineReady);
    setTypicalValues(panel);
    for (float scale : {1.0f, 2.0f})
    {
        juce::Image image(juce::Image::ARGB, juce::roundToInt(960 * scale), juce::roundToInt(444 * scale), true);
        {
            // The context lives in its own block so that it is finished with the image before the
            // picture is written.
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            panel.paintEntireComponent(g, true);
        }
        EXPECT_TRUE(halvox::test::writePicture(image, scale == 1.0f ? "resources-on-panel.png" : "resources-on-panel-x2.png"));
    }
}
