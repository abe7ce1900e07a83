/*
 * Gathers the panel's sliders, menus, switches, graph, logo and overlays as public members, so
 * code that holds the panel can attach callbacks straight to them. Each slider sits in a
 * SliderPresenter, which reports changes between a start and an end callback and stays silent for
 * values written with setValue. Scale arrives through setScale, while painting and layout are
 * driven by JUCE. Declaration order matters: flags are built before the overlays that take them,
 * and the synchronizers are destroyed first.
 */
#pragma once

#include "editor/graph/FrequencyResponseGraphComponent.h"
#include "editor/graph/FrequencyResponseGraphEnabler.h"
#include "editor/kit/BoolValue.h"
#include "editor/kit/Markers.h"
#include "editor/kit/OverlaysVisibilityStateBundle.h"
#include "editor/overlay/VersionNumberComponent.h"
#include "editor/overlay/WarningOverlayComponent.h"
#include "editor/pad/XYPad.h"
#include "editor/panel/LogoComponents.h"
#include "editor/panel/SliderPresenter.h"
#include "editor/panel/TextButton.h"
#include "editor/scaling/ScalePresenter.h"
#include "editor/widgets/ComboBoxes.h"
#include "editor/widgets/ConnectionState.h"
#include "editor/widgets/Highlightable.h"
#include "editor/widgets/LinearSliders.h"
#include "editor/widgets/RotarySliders.h"
#include "editor/widgets/SliderTextBox.h"
#include "editor/widgets/ToggleButtons.h"

#include "buffers/SphericalPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace halvox {

// Every control of the window on its fixed 960 x 444 layout. The window scales the panel
// as a whole and wires its controls to the parameters; it reaches the members directly.
class HalvoxKorvoControl : public juce::Component, public IScaleComponent {
public:
    // Unscaled layout size; at scale 1.5 the same layout covers 1440 x 666.
    static constexpr int width = 960;
    static constexpr int height = 444;

    explicit HalvoxKorvoControl(IBoolValue& engineReady);
    ~HalvoxKorvoControl() override;

    // Copying is ruled out because each SliderPresenter is registered as a listener on its own
    // slider and cannot be copied either.
    HalvoxKorvoControl(const HalvoxKorvoControl&) = delete;
    HalvoxKorvoControl& operator=(const HalvoxKorvoControl&) = delete;

    // A ScalePresenter bound to the panel calls this once from its constructor and then on every
    // change of its value.
    void setScale(float scale) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Members in construction order.
    juce::Image background;
    // The number is the count of decimals for the value box. Without the FormatThroughSlider tag
    // the box receives an empty formatter.
    SliderPresenter<RotarySliderSmall> clarity{"Clarity", 0};
    ComboBox24px outputCombo;
    SliderPresenter<RotarySliderGain> masterGain{"master gain", 1};
    // The tag makes the value box take its text from this slider's own valueToString, called with
    // the decimals the box passes on.
    SliderPresenter<RotarySliderSmallGain> lfeGain{"lfe gain", 1, FormatThroughSlider{}};
    XYPad xyPad{-30, 30, -30, 30, 0.0f, 0.0f, 0.0f, XYPad::DistanceRange{0.1f, 30.0f}, 2};
    Highlightable<ToggleSwitch> polarToggle{"toggle cartesian / polar"};
    SliderPresenter<HorizontalSliderLongCentered> azimuth{"azimuth", 0};
    SliderPresenter<VerticalSliderLongCentered> elevation{"elevation", 0};
    SliderPresenter<HorizontalSliderLong> distance{"distance", 2};
    SliderPresenter<RotarySliderCenteredSmall> azimuthScale{"azimuth scale", 1};
    SliderPresenter<RotarySliderSmall> occlusion{"occlusion", 2};
    SliderPresenter<RotarySliderSmall> stereoWidth{"stereo width", 0};
    SliderPresenter<RotarySliderGain> directLevel{"DirectLevel", 1};
    SliderPresenter<RotarySliderCenteredSmall> distanceScale{"distance scale", 2};
    FrequencyResponseGraphComponent graph{"frequency response graph"};
    FrequencyResponseGraphEnabler graphEnabler;
    velk::SphericalPosition graphDirection = velk::SphericalPosition::fromPolar(0.0f, -90.0f, 1.0f);
    Highlightable<ToggleSwitch> reverbToggle{"toggle reverb"};
    Highlightable<ComboBox36px> roomMenu{"RoomPreset"};
    SliderPresenter<HorizontalSliderSmallIndicator> roomSize{"RoomSize", 0};
    SliderPresenter<RotarySliderSmallFilterFrequency> reverbLowPass{"ReverbLowPass", 0};
    SliderPresenter<RotarySliderSmallFilterFrequency> reverbHighPass{"ReverbHighPass", 0};
    SliderPresenter<RotarySliderGain> reverbLevel{"ReverbLevel", 1};
    Highlightable<ToggleSwitch> reflectionsToggle{"toggle reflections"};
    Highlightable<ToggleButton> realtimeToggle{"toggle realtime auralization"};
    SliderPresenter<RotarySliderSmall> leftWall{"left slider", 1};
    SliderPresenter<RotarySliderSmall> frontWall{"front slider", 1};
    SliderPresenter<RotarySliderSmall> rightWall{"right slider", 1};
    SliderPresenter<RotarySliderSmall> topWall{"top slider", 1};
    SliderPresenter<RotarySliderSmall> backWall{"back slider", 1};
    SliderPresenter<RotarySliderSmall> bottomWall{"bottom slider", 1};
    SliderPresenter<RotarySliderSmallFilterFrequency> reflectionLowPass{"ReflectionLowPass", 0};
    SliderPresenter<RotarySliderSmallFilterFrequency> reflectionHighPass{"ReflectionHighPass", 0};
    SliderPresenter<RotarySliderGain> reflectionLevel{"ReflectionLevel", 1};
    Highlightable<ToggleButton> bypassToggle{"toggle bypass"};
    Highlightable<ToggleButton> bassBoostToggle{"toggle bass boost"};
    Highlightable<ToggleButton> performanceToggle{"toggle performance mode"};
    ConnectionState connectionLight;
    // Parses its embedded drawing while the panel is being constructed; if that fails it paints
    // nothing.
    dynamic::OrlemLogo logo;
    dynamic::internal::TextButton<dynamic::internal::TextOnlyTextButtonLookAndFeel> textButton;
    OverlaysVisibilityStateBundle overlayState;
    // Its initialiser calls into overlayState, so the bundle must stay declared above it;
    // versionFlag and versionLabel below depend on the same order.
    WarningOverlayComponent warningOverlay{overlayState.getWarningVisible()};
    BoolValue versionFlag;
    VersionNumberComponent versionLabel{versionFlag};
    // Declared last so that the synchronizers are destroyed before the controls above, which they
    // may therefore refer to until their own destructors finish.
    std::vector<std::unique_ptr<ISynchronizer>> synchronizers;

private:
    void applySliderSettings();
    void addChildren();
    void setFocusOrder();
};

} // namespace halvox
