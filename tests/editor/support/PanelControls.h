#pragma once

// The panel's laid-out children under the names of the layout table (support/PanelLayout.h),
// for the tests that hold a window to that table.

#include "editor/panel/HalvoxKorvoControl.h"

#include <map>
#include <string>

namespace halvox::test {

// Every laid-out child of the panel under the name of the layout table.
inline std::map<std::string, juce::Component*> controlsOf(HalvoxKorvoControl& p)
{
    std::map<std::string, juce::Component*> out{
        {"xy pad", &p.xyPad}, {"connection light", &p.connectionLight}, {"logo", &p.logo},
        {"text button", &p.textButton}};
    for (auto* child : p.getChildren()) {
        const std::string name = child->getName().toStdString();
        if (name.empty() || name == "frequency response graph")
            continue;
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "TextBox") == 0)
            continue; // the box's label carries that name, the box itself none
        out[name] = child;
    }
    const auto box = [&out](const std::string& name, juce::Component& c) { out[name + " box"] = &c; };
    box("azimuth", p.azimuth.getTextBox());
    box("elevation", p.elevation.getTextBox());
    box("distance", p.distance.getTextBox());
    box("azimuth scale", p.azimuthScale.getTextBox());
    box("occlusion", p.occlusion.getTextBox());
    box("stereo width", p.stereoWidth.getTextBox());
    box("DirectLevel", p.directLevel.getTextBox());
    box("distance scale", p.distanceScale.getTextBox());
    box("RoomSize", p.roomSize.getTextBox());
    box("ReverbLowPass", p.reverbLowPass.getTextBox());
    box("ReverbHighPass", p.reverbHighPass.getTextBox());
    box("ReverbLevel", p.reverbLevel.getTextBox());
    box("left slider", p.leftWall.getTextBox());
    box("front slider", p.frontWall.getTextBox());
    box("right slider", p.rightWall.getTextBox());
    box("top slider", p.topWall.getTextBox());
    box("back slider", p.backWall.getTextBox());
    box("bottom slider", p.bottomWall.getTextBox());
    box("ReflectionLowPass", p.reflectionLowPass.getTextBox());
    box("ReflectionHighPass", p.reflectionHighPass.getTextBox());
    box("ReflectionLevel", p.reflectionLevel.getTextBox());
    box("Clarity", p.clarity.getTextBox());
    box("master gain", p.masterGain.getTextBox());
    box("lfe gain", p.lfeGain.getTextBox());
    return out;
}

} // namespace halvox::test
