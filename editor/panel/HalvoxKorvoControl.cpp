/*
 * Assembles the main panel: gives the sliders their ranges and reset values, lays the controls out
 * in fixed positions over a background image and sets the order in which the keyboard focus visits
 * the value boxes. The constructor does the setup once; what remains is layout, scaling and
 * painting. A slider and its text box come from one presenter but are separate children of the
 * panel, so both have to be added and placed. The warning overlay is driven by a synchronizer that
 * the panel keeps.
 */
#include "editor/panel/HalvoxKorvoControl.h"

#include "editor/kit/Factory.h"
#include "editor/widgets/Fonts.h"

#include "PanelBackground.h"

namespace halvox {

namespace {

// With this key held, a single click resets a slider; a double click does so without it.
constexpr auto resetModifier = juce::ModifierKeys::altModifier;

// The interval of 0 makes the slider continuous, without steps.
template <typename P>
void setRange(P& presenter, double minimum, double maximum)
{
    presenter.getSlider().setRange(minimum, maximum, 0.0);
}

template <typename P>
void setReset(P& presenter, double value)
{
    presenter.getSlider().setDoubleClickReturnValue(true, value, resetModifier);
}

// A factor below 1 gives the low values more of the travel. For azimuthScale, 0.2 to 4 with a
// factor of 0.44, the value 1 sits at (0.8 / 3.8) ^ 0.44, about 0.50, so its reset value lies in
// the middle.
template <typename P>
void setSkew(P& presenter, double skew)
{
    presenter.getSlider().setSkewFactor(skew, false);
}

void prepareCombo(juce::ComboBox& combo)
{
    combo.setJustificationType(juce::Justification::centredLeft);
    combo.setTextWhenNothingSelected({});
    combo.setTextWhenNoChoicesAvailable("(no choices)");
}

template <typename P>
void place(P& presenter, juce::Rectangle<int> slider, juce::Rectangle<int> box)
{
    presenter.getSlider().setBounds(slider);
    presenter.getTextBox().setBounds(box);
}

} // namespace

HalvoxKorvoControl::HalvoxKorvoControl(IBoolValue& engineReady)
    : background(juce::ImageCache::getFromMemory(PanelBackground::panelBackground_png,
                                                 PanelBackground::panelBackground_pngSize)),
      outputCombo("outputComboBox_", getLatoMediumFont(), 12.5f),
      graphEnabler(clarity.getSlider(), clarity.getTextBox(), xyPad, graph)
{
    setWantsKeyboardFocus(false);
    // The change of size runs resized() at once, so most children get their bounds here, before
    // addChildren adds them.
    setBounds(0, 0, width, height);
    applySliderSettings();
    prepareCombo(roomMenu);
    prepareCombo(outputCombo);
    graph.setPosition(graphDirection);
    addChildren();

    std::unique_ptr<ISynchronizer> overlay;
    Factory().createWarningOverlayVisibilitySynchronizer(overlay, overlayState.getWarningVisible(), engineReady,
                                                         overlayState.getWarningSuppressed());
    // The factory hands the synchronizer back through its first argument. Moving it into the
    // member list keeps it alive; left in the local pointer, it would be destroyed at the end of
    // this constructor and the overlay would stop following engineReady.
    synchronizers.push_back(std::move(overlay));

    setFocusOrder();
    // Spares JUCE the clipping to this component when it paints, which obliges paint to stay
    // within the bounds.
    setPaintingIsUnclipped(true);
}

HalvoxKorvoControl::~HalvoxKorvoControl() = default;

// The low-pass, high-pass and gain sliders get no range here and keep the one they already have;
// only their reset values and, for the filters, the skew are set.
void HalvoxKorvoControl::applySliderSettings()
{
    setRange(azimuth, -180, 180);
    setReset(azimuth, 0);
    setRange(elevation, -90, 90);
    setReset(elevation, 0);
    setRange(distance, 0.1, 30);
    setReset(distance, 3);
    setRange(azimuthScale, 0.2, 4);
    setSkew(azimuthScale, 0.44);
    setReset(azimuthScale, 1);
    setRange(occlusion, 0, 1);
    setReset(occlusion, 0);
    setRange(clarity, 0, 100);
    setReset(clarity, 0);
    setRange(distanceScale, 0.01, 10);
    setSkew(distanceScale, 0.295);
    setReset(distanceScale, 1);
    setRange(roomSize, 50, 100);
    setReset(roomSize, 100);
    for (auto* lowPass : {&reverbLowPass, &reflectionLowPass}) {
        setSkew(*lowPass, 0.45);
        setReset(*lowPass, 20000);
    }
    for (auto* highPass : {&reverbHighPass, &reflectionHighPass}) {
        setSkew(*highPass, 0.45);
        setReset(*highPass, 20);
    }
    struct Wall {
        SliderPresenter<RotarySliderSmall>* presenter;
        double reset;
    };
    for (const Wall w : {Wall{&leftWall, 11}, Wall{&frontWall, 8.5}, Wall{&rightWall, 10.5}, Wall{&topWall, 5.5},
                         Wall{&backWall, 8}, Wall{&bottomWall, 1.8}}) {
        setRange(*w.presenter, 0, 30);
        setReset(*w.presenter, w.reset);
    }
    setRange(stereoWidth, 0, 180);
    setReset(stereoWidth, 60);
    // Resets to the slider's own minimum as it stands at this moment; a range set later would not
    // move the reset value along.
    setReset(lfeGain, lfeGain.getSlider().getMinimum());
    for (auto* gain : {&masterGain, &directLevel, &reverbLevel, &reflectionLevel})
        setReset(*gain, 0);
}

// Later children lie in front of earlier ones, which matters where they overlap: the graph has the
// same bounds as the pad and covers it once shown, and the warning overlay comes last so that it
// lies over everything else. Both are added hidden.
void HalvoxKorvoControl::addChildren()
{
    const auto add = [this](juce::Component& c) { addAndMakeVisible(c); };
    const auto addPresenter = [this](auto& p) {
        addAndMakeVisible(p.getSlider());
        addAndMakeVisible(p.getTextBox());
    };
    add(xyPad);
    add(polarToggle);
    addPresenter(azimuth);
    addPresenter(elevation);
    addPresenter(distance);
    addPresenter(azimuthScale);
    addPresenter(occlusion);
    addPresenter(clarity);
    addPresenter(directLevel);
    addPresenter(distanceScale);
    addChildComponent(graph);
    add(reverbToggle);
    add(roomMenu);
    addPresenter(roomSize);
    addPresenter(reverbLowPass);
    addPresenter(reverbHighPass);
    addPresenter(reverbLevel);
    add(reflectionsToggle);
    add(realtimeToggle);
    addPresenter(leftWall);
    addPresenter(frontWall);
    addPresenter(rightWall);
    addPresenter(topWall);
    addPresenter(backWall);
    addPresenter(bottomWall);
    addPresenter(reflectionLowPass);
    addPresenter(reflectionHighPass);
    addPresenter(reflectionLevel);
    add(bypassToggle);
    add(bassBoostToggle);
    add(performanceToggle);
    add(connectionLight);
    addPresenter(stereoWidth);
    add(outputCombo);
    addPresenter(masterGain);
    addPresenter(lfeGain);
    logo.setBounds(11, 420, 78, 24);
    add(logo);
    textButton.setBounds(440, 420, 160, 24);
    add(textButton);
    add(versionLabel);
    // Its visibility follows the engine-ready flag from here on.
    addChildComponent(warningOverlay);
}

void HalvoxKorvoControl::setFocusOrder()
{
    juce::Component* order[] = {
        &azimuth.getTextBox(),       &elevation.getTextBox(),       &distance.getTextBox(),
        &directLevel.getTextBox(),   &azimuthScale.getTextBox(),    &distanceScale.getTextBox(),
        &occlusion.getTextBox(),     &clarity.getTextBox(),         &reverbHighPass.getTextBox(),
        &reverbLowPass.getTextBox(), &reverbLevel.getTextBox(),     &roomSize.getTextBox(),
        &reflectionHighPass.getTextBox(), &reflectionLowPass.getTextBox(), &reflectionLevel.getTextBox(),
        &leftWall.getTextBox(),      &frontWall.getTextBox(),       &rightWall.getTextBox(),
        &topWall.getTextBox(),       &backWall.getTextBox(),        &bottomWall.getTextBox(),
        &stereoWidth.getTextBox(),   &masterGain.getTextBox(),      &lfeGain.getTextBox()};
    // Counting starts at 1 because 0 means no explicit order. The position in the array alone
    // decides the sequence, so a new box is put in at its place and the others renumber
    // themselves.
    int index = 1;
    for (auto* box : order)
        box->setExplicitFocusOrder(index++);
}

// A transform scales drawing and mouse positions together while the bounds stay unscaled, so
// resized() can go on using its fixed coordinates.
void HalvoxKorvoControl::setScale(float scale) { setTransform(juce::AffineTransform::scale(scale)); }

void HalvoxKorvoControl::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // The image is drawn at half its pixel size, two image pixels to one layout unit, so it keeps
    // its detail up to a scale of 2. The black fill remains wherever the image does not reach.
    const auto area = background.getBounds().toFloat() * 0.5f;
    g.drawImage(background, area, juce::RectanglePlacement::stretchToFit);
}

// The coordinates are the panel's own, before setScale's transform, and do not depend on its
// current size.
void HalvoxKorvoControl::resized()
{
    using R = juce::Rectangle<int>;
    xyPad.setBounds(71, 84, 258, 282);
    graph.setBounds(71, 84, 258, 282);
    polarToggle.setBounds(336, 18, 36, 18);
    place(azimuth, R(71, 63, 258, 18), R(198, 45, 36, 18));
    place(elevation, R(50, 84, 18, 258), R(12, 231, 36, 18));
    place(distance, R(72, 369, 258, 18), R(198, 387, 36, 18));
    place(azimuthScale, R(333, 54, 36, 36), R(372, 66, 36, 18));
    place(occlusion, R(357, 105, 36, 36), R(357, 141, 36, 18));
    place(stereoWidth, R(357, 180, 36, 36), R(357, 216, 36, 18));
    place(directLevel, R(339, 252, 72, 72), R(354, 324, 42, 18));
    place(distanceScale, R(333, 360, 36, 36), R(372, 372, 36, 18));
    reverbToggle.setBounds(738, 18, 36, 18);
    roomMenu.setBounds(438, 96, 192, 24);
    place(roomSize, R(468, 138, 108, 18), R(588, 138, 42, 18));
    place(reverbLowPass, R(736, 54, 36, 36), R(736, 90, 36, 18));
    place(reverbHighPass, R(677, 54, 36, 36), R(677, 90, 36, 18));
    place(reverbLevel, R(660, 109, 72, 72), R(733, 152, 42, 18));
    reflectionsToggle.setBounds(738, 198, 36, 18);
    realtimeToggle.setBounds(435, 223, 18, 18);
    // The walls: columns 54 apart, rows 78 apart, value boxes 36 below their knobs.
    SliderPresenter<RotarySliderSmall>* walls[2][3] = {{&leftWall, &frontWall, &rightWall},
                                                       {&topWall, &backWall, &bottomWall}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            // For the bottom wall, row 1 and column 2, this gives x = 468 + 108 = 576 and y = 264
            // + 78 = 342, with the value box at y = 378.
            const int x = 468 + 54 * column;
            const int y = 264 + 78 * row;
            place(*walls[row][column], R(x, y, 36, 36), R(x, y + 36, 36, 18));
        }
    place(reflectionLowPass, R(736, 264, 36, 36), R(736, 300, 36, 18));
    place(reflectionHighPass, R(677, 264, 36, 36), R(677, 300, 36, 18));
    place(reflectionLevel, R(660, 334, 72, 72), R(733, 378, 42, 18));
    bypassToggle.setBounds(832, 83, 18, 18);
    bassBoostToggle.setBounds(832, 101, 18, 18);
    performanceToggle.setBounds(832, 119, 18, 18);
    connectionLight.setBounds(837, 154, 72, 24);
    place(clarity, R(898, 264, 36, 36), R(898, 300, 36, 18));
    outputCombo.setBounds(828, 214, 114, 18);
    place(masterGain, R(820, 334, 72, 72), R(894, 378, 42, 18));
    place(lfeGain, R(838, 264, 36, 36), R(838, 300, 36, 18));
}

} // namespace halvox
