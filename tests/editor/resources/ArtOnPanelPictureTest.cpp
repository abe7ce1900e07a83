// The artwork as the real panel paints it: every widget at a typical value over the panel
// background, at scale 1 and 2, to judge the art where it is used.
#include "editor/panel/HalvoxKorvoControl.h"

#include "support/PictureFile.h"

#include <gtest/gtest.h>

namespace
{
void setTypicalValues(halvox::HalvoxKorvoControl& panel)
{
    panel.azimuth.setValue(-40.0);
    panel.elevation.setValue(20.0);
    panel.distance.setValue(6.7);
    panel.azimuthScale.setValue(1.5);
    panel.distanceScale.setValue(0.6);
    panel.occlusion.setValue(0.3);
    panel.stereoWidth.setValue(60.0);
    panel.directLevel.setValue(0.0);
    panel.clarity.setValue(50.0);
    panel.roomSize.setValue(80.0);
    panel.reverbLowPass.setValue(12000.0);
    panel.reverbHighPass.setValue(120.0);
    panel.reverbLevel.setValue(-6.0);
    panel.leftWall.setValue(11.0);
    panel.frontWall.setValue(8.5);
    panel.rightWall.setValue(10.5);
    panel.topWall.setValue(5.5);
    panel.backWall.setValue(8.0);
    panel.bottomWall.setValue(1.8);
    panel.reflectionLowPass.setValue(20000.0);
    panel.reflectionHighPass.setValue(20.0);
    panel.reflectionLevel.setValue(-3.5);
    panel.masterGain.setValue(0.0);
    panel.lfeGain.setValue(-96.0);

    panel.reverbToggle.setToggleState(true, juce::dontSendNotification);
    panel.reflectionsToggle.setToggleState(true, juce::dontSendNotification);
    panel.realtimeToggle.setToggleState(true, juce::dontSendNotification);
    panel.bassBoostToggle.setToggleState(true, juce::dontSendNotification);
    panel.connectionLight.setConnected(true);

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
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            panel.paintEntireComponent(g, true);
        }
        EXPECT_TRUE(halvox::test::writePicture(image, scale == 1.0f ? "resources-on-panel.png" : "resources-on-panel-x2.png"));
    }
}
