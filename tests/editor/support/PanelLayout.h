#pragma once

// The control panel's layout, in panel coordinates at scale 1: where every laid-out child
// must be. Shared by the in-process window tests and by the tests that read the window
// back from the screen (through the built VST3 and the Standalone), so all of them hold
// the window to one table. A slider's value box is named after the slider with " box".
// Header only, on juce_graphics alone: the host test program compiles its own JUCE.

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace halvox::test {

inline const std::map<std::string, juce::Rectangle<int>>& panelLayout()
{
    using R = juce::Rectangle<int>;
    static const std::map<std::string, R> table{
        {"xy pad", R(71, 84, 258, 282)},          {"toggle cartesian / polar", R(336, 18, 36, 18)},
        {"azimuth", R(71, 63, 258, 18)},          {"azimuth box", R(198, 45, 36, 18)},
        {"elevation", R(50, 84, 18, 258)},        {"elevation box", R(12, 231, 36, 18)},
        {"distance", R(72, 369, 258, 18)},        {"distance box", R(198, 387, 36, 18)},
        {"azimuth scale", R(333, 54, 36, 36)},    {"azimuth scale box", R(372, 66, 36, 18)},
        {"occlusion", R(357, 105, 36, 36)},       {"occlusion box", R(357, 141, 36, 18)},
        {"stereo width", R(357, 180, 36, 36)},    {"stereo width box", R(357, 216, 36, 18)},
        {"DirectLevel", R(339, 252, 72, 72)},     {"DirectLevel box", R(354, 324, 42, 18)},
        {"distance scale", R(333, 360, 36, 36)},  {"distance scale box", R(372, 372, 36, 18)},
        {"toggle reverb", R(738, 18, 36, 18)},    {"RoomPreset", R(438, 96, 192, 24)},
        {"RoomSize", R(468, 138, 108, 18)},       {"RoomSize box", R(588, 138, 42, 18)},
        {"ReverbLowPass", R(736, 54, 36, 36)},    {"ReverbLowPass box", R(736, 90, 36, 18)},
        {"ReverbHighPass", R(677, 54, 36, 36)},   {"ReverbHighPass box", R(677, 90, 36, 18)},
        {"ReverbLevel", R(660, 109, 72, 72)},     {"ReverbLevel box", R(733, 152, 42, 18)},
        {"toggle reflections", R(738, 198, 36, 18)}, {"toggle realtime auralization", R(435, 223, 18, 18)},
        {"left slider", R(468, 264, 36, 36)},     {"left slider box", R(468, 300, 36, 18)},
        {"front slider", R(522, 264, 36, 36)},    {"front slider box", R(522, 300, 36, 18)},
        {"right slider", R(576, 264, 36, 36)},    {"right slider box", R(576, 300, 36, 18)},
        {"top slider", R(468, 342, 36, 36)},      {"top slider box", R(468, 378, 36, 18)},
        {"back slider", R(522, 342, 36, 36)},     {"back slider box", R(522, 378, 36, 18)},
        {"bottom slider", R(576, 342, 36, 36)},   {"bottom slider box", R(576, 378, 36, 18)},
        {"ReflectionLowPass", R(736, 264, 36, 36)}, {"ReflectionLowPass box", R(736, 300, 36, 18)},
        {"ReflectionHighPass", R(677, 264, 36, 36)}, {"ReflectionHighPass box", R(677, 300, 36, 18)},
        {"ReflectionLevel", R(660, 334, 72, 72)}, {"ReflectionLevel box", R(733, 378, 42, 18)},
        {"toggle bypass", R(832, 83, 18, 18)},    {"toggle bass boost", R(832, 101, 18, 18)},
        {"toggle performance mode", R(832, 119, 18, 18)}, {"connection light", R(837, 154, 72, 24)},
        {"Clarity", R(898, 264, 36, 36)},         {"Clarity box", R(898, 300, 36, 18)},
        {"outputComboBox_", R(828, 214, 114, 18)}, {"master gain", R(820, 334, 72, 72)},
        {"master gain box", R(894, 378, 42, 18)}, {"lfe gain", R(838, 264, 36, 36)},
        {"lfe gain box", R(838, 300, 36, 18)},    {"logo", R(11, 420, 78, 24)},
        {"text button", R(440, 420, 160, 24)},
    };
    return table;
}

} // namespace halvox::test
