/*
 * Keeps a plug-in window and the processor's parameters in step in both directions. Changes to
 * controls go out through slider callbacks and through the button, menu and pad listeners, as
 * notifications to the host. Changes coming back only raise flags, which a 30 Hz timer turns into
 * one rewrite of the controls from the processor's state. Tables that pair controls with parameter
 * ids also answer the host when it asks which parameter a control stands for or wants a control
 * highlighted. Window size goes through a constrainer and a list of resize listeners.
 */
#include "editor/window/AudioProcessorEditorKorvo.h"

#include "editor/kit/Factory.h"
#include "editor/menus/RoomMenu.h"
#include "editor/scaling/ResizableCorner.h"
#include "plugin/CoordinateSynchronizer.h"

#include "buffers/SphericalPosition.h"
#include "parameters/ParameterSet.h"
#include "rooms/VirtualAcoustics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace halvox::korvo {

namespace {

// Unwraps the type-erased parameter set. The pointer form of any_cast gives null for a wrong type,
// so a null holder and a mismatched one end in the same exception and the result is never null.
// The set stays inside the holder, which must outlive the returned pointer.
velk::IExtraParameterSet* extraParameterSetOf(boost::any* holder)
{
    auto* set = holder != nullptr ? boost::any_cast<velk::ExtraParameterSet>(holder) : nullptr;
    if (set == nullptr)
        throw boost::bad_any_cast();
    return set;
}

} // namespace

// The parameter set, the ready value and the properties are dereferenced in the initialiser list,
// so they must not be null; a null clarity holder throws instead. The body builds the resizing
// parts first, then the listeners and bindings, and starts the timer only when the controls are in
// place.
AudioProcessorEditorKorvo::AudioProcessorEditorKorvo(HalvoxAudioProcessorBase& p,
                                                     juce::AudioProcessorValueTreeState& state,
                                                     velk::IParameterSet* parameterSet, boost::any* clarity,
                                                     IBoolValue* engineReady, IPersistentPropertySet* properties)
    : juce::AudioProcessorEditor(p),
      halvoxProcessor(p),
      valueTreeState(state),
      parameters(parameterSet),
      leftView(*parameterSet, 0),
      rightView(*parameterSet, 1),
      clarityHolder(extraParameterSetOf(clarity)),
      editorScale(properties->getUiScale().get()),
      panel(*engineReady),
      screenSizeNotifier(panel),
      outputFormatPresenter(panel.outputCombo, panel.lfeGain, p, *parameterSet),
      clarityPresenter(*parameterSet, panel.clarity)
{
    const ParameterIds& ids = halvoxProcessor.getParameterIds();

    // The scaled corner, with the constrainer attached before it exists.
    setConstrainer(&boundsConstrainer);
    auto corner = std::make_unique<ScaledResizableCorner>(this, getConstrainer());
    // Ownership moves to the editor base on the next line, so this reference keeps the concrete
    // type at hand for the scale presenter made further down.
    ScaledResizableCorner& cornerRef = *corner;
    resizableCorner = std::move(corner);
    juce::Component::addChildComponent(*resizableCorner);
    resizableCorner->setAlwaysOnTop(true);
    // JUCE creates its own corner here only when none exists, so the scaled one has to be
    // installed before this call.
    setResizable(true, true);

    Factory factory;
    std::unique_ptr<IPresenter> presenter;
    // The factory delivers through the out-parameter. Moving the result into the vector leaves the
    // pointer empty and ready for the next call.
    factory.createScalePresenter(presenter, panel, editorScale);
    scalePresenters.push_back(std::move(presenter));
    factory.createScalePresenter(presenter, cornerRef, editorScale);
    scalePresenters.push_back(std::move(presenter));
    // Two scales are in play: this stored one, and editorScale, which belongs to the window and
    // started as a copy of it. The resize presenter and the synchroniser receive both.
    IFloatValue& persistentScale = properties->getUiScale();
    factory.createConstrainedResizeComponentPresenter(resizePresenter, *this, persistentScale, editorScale, baseWidth,
                                                      baseHeight);
    factory.createUiScaleSynchronizer(uiScaleSynchronizer, screenSizeNotifier, persistentScale, editorScale,
                                      baseWidth, baseHeight);

    // These toggles all report to buttonClicked, which tells them apart by address, so a toggle
    // added here also needs a branch there.
    for (juce::Button* b : std::initializer_list<juce::Button*>{
             &panel.realtimeToggle, &panel.reverbToggle, &panel.polarToggle, &panel.reflectionsToggle,
             &panel.performanceToggle, &panel.bassBoostToggle, &panel.bypassToggle})
        b->addListener(this);
    panel.roomMenu.addListener(this);
    panel.outputCombo.addListener(this);
    panel.xyPad.addListener(this);

    // Each row ties a slider to the parameter it drives. The table is used for the wiring below,
    // by component in parameterIdOf and by id in setControlHighlight, so a slider left out would
    // neither move its parameter nor be found by the host.
    sliderBindings = {
        {&panel.reflectionLowPass, ids.getReflectionLowPassId()},
        {&panel.reflectionHighPass, ids.getReflectionHighPassId()},
        {&panel.azimuth, ids.getAzimuthId()},
        {&panel.elevation, ids.getElevationId()},
        {&panel.distance, ids.getDistanceId()},
        {&panel.reverbLowPass, ids.getReverbLowPassId()},
        {&panel.reverbHighPass, ids.getReverbHighPassId()},
        {&panel.roomSize, ids.getRoomSizeId()},
        {&panel.reflectionLevel, ids.getReflectionGainId()},
        {&panel.reverbLevel, ids.getReverbGainId()},
        {&panel.distanceScale, ids.getDistanceScaleId()},
        {&panel.azimuthScale, ids.getAzimuthScaleId()},
        {&panel.occlusion, ids.getOcclusionId()},
        {&panel.clarity, ids.getClarityId()},
        {&panel.masterGain, ids.getMasterGainId()},
        {&panel.directLevel, ids.getDirectGainId()},
        {&panel.topWall, ids.getTopWallId()},
        {&panel.bottomWall, ids.getBottomWallId()},
        {&panel.leftWall, ids.getLeftWallId()},
        {&panel.rightWall, ids.getRightWallId()},
        {&panel.frontWall, ids.getFrontWallId()},
        {&panel.backWall, ids.getBackWallId()},
        {&panel.lfeGain, ids.getLfeGainId()},
        {&panel.stereoWidth, ids.getStereoWidthId()},
    };
    for (const auto& b : sliderBindings)
        bindSliderToParameter(valueTreeState, *b.presenter, b.parameterId);

    // Wraps a toggle's highlight call in a callable, so the table can treat the toggles alike
    // whatever their concrete type. The captured reference is to a control of the panel and is
    // valid only as long as the panel is.
    const auto highlighter = [](auto& toggle) {
        return [&toggle](bool on, juce::Colour c) { toggle.setHighlighted(on, c); };
    };
    // Serves lookup and highlighting only; the toggles' values travel through buttonClicked.
    toggleBindings = {
        {&panel.polarToggle, highlighter(panel.polarToggle), ids.getCoordinateSystemId()},
        {&panel.reverbToggle, highlighter(panel.reverbToggle), ids.getReverbOnId()},
        {&panel.reflectionsToggle, highlighter(panel.reflectionsToggle), ids.getReflectionOnId()},
        {&panel.realtimeToggle, highlighter(panel.realtimeToggle), ids.getRealTimeAuralizationId()},
        {&panel.bypassToggle, highlighter(panel.bypassToggle), ids.getBypassId()},
        {&panel.bassBoostToggle, highlighter(panel.bassBoostToggle), ids.getBassBoostId()},
        {&panel.performanceToggle, highlighter(panel.performanceToggle), ids.getPerformanceModeId()},
    };

    fillRoomMenu(panel.roomMenu);
    addAndMakeVisible(panel);
    setPolarMode(panel.polarToggle.getToggleState());

    halvoxProcessor.addProcessorListener(this);
    startTimerHz(30);
    // Runs one tick at once, so the connection light and any pending flags do not wait for the
    // first timer interval.
    timerCallback();
}

AudioProcessorEditorKorvo::~AudioProcessorEditorKorvo()
{
    // A drag still under way has no mouse-up to come: its host gesture ends here.
    for (auto* parameter : openGestures)
        parameter->endChangeGesture();
    openGestures.clear();
    stopTimer();
    halvoxProcessor.removeProcessorListener(this);
    // Emptied before the presenters go, so a resize during teardown calls nobody. A presenter that
    // still removes itself finds an empty list, which has no effect.
    resizeListeners.clear();
    uiScaleSynchronizer.reset();
    resizePresenter.reset();
    scalePresenters.clear();
    // The rest goes in reverse order of construction: the presenters of the menus, the
    // screen-size notifier, the panel with every control, the editor scale, the views;
    // the editor base deletes the resize corner last.
}

// Routes a slider's change, drag start and drag end to one parameter. The slider speaks in the
// parameter's own units and the host in 0 to 1, so the value is mapped through a copy of the
// range: on a linear range of 0 to 10, 2.5 is sent as 0.25. An unknown id leaves the slider
// without callbacks.
void AudioProcessorEditorKorvo::bindSliderToParameter(juce::AudioProcessorValueTreeState& state,
                                                      ISliderPresenter& presenter, const juce::String& parameterId)
{
    auto* parameter = state.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    const juce::NormalisableRange<float> range = state.getParameterRange(parameterId);
    presenter.setValueChangedCallback(
        [parameter, range](double v) { parameter->setValueNotifyingHost(range.convertTo0to1(float(v))); });
    presenter.setDragStartedCallback([this, parameter] { beginGesture(*parameter); });
    presenter.setDragEndedCallback([this, parameter] { endGesture(*parameter); });
}

// Records the gesture so that endGesture can match it and the destructor can close it if the
// window goes away in mid-drag. A parameter begun twice is listed twice, and each end removes one
// entry.
void AudioProcessorEditorKorvo::beginGesture(juce::RangedAudioParameter& parameter)
{
    openGestures.push_back(&parameter);
    parameter.beginChangeGesture();
}

void AudioProcessorEditorKorvo::endGesture(juce::RangedAudioParameter& parameter)
{
    // Only a gesture this window began, once: one ended at closing is not ended again.
    const auto open = std::find(openGestures.begin(), openGestures.end(), &parameter);
    if (open == openGestures.end())
        return;
    // The entry goes before the host is told, so a call that comes back in from the host does not
    // find it and end the gesture a second time.
    openGestures.erase(open);
    parameter.endChangeGesture();
}

// For changes that are complete in themselves, such as a click or a menu choice. Begin, set and
// end happen in one call, so nothing is left open to record in openGestures. The value must
// already be normalised to 0 to 1.
void AudioProcessorEditorKorvo::setParameterInGesture(const juce::String& parameterId, float normalised)
{
    if (auto* parameter = valueTreeState.getParameter(parameterId)) {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(normalised);
        parameter->endChangeGesture();
    }
}

// Unlike setParameterInGesture, this takes the value in the parameter's own units and opens no
// gesture. An unknown id is ignored.
void AudioProcessorEditorKorvo::setParameter(const juce::String& parameterId, float value)
{
    if (auto* parameter = valueTreeState.getParameter(parameterId))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void AudioProcessorEditorKorvo::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

// The walk uses a copy, so adding or removing listeners cannot invalidate it. Each one is looked
// up in the live list before its call: one removed by an earlier callback is skipped, and one
// added meanwhile waits for the next resize.
void AudioProcessorEditorKorvo::resized()
{
    // From the last registered to the first; a listener may leave during the walk.
    const auto listeners = resizeListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (std::find(resizeListeners.begin(), resizeListeners.end(), *it) != resizeListeners.end())
            (*it)->componentResized(getWidth(), getHeight());
}

void AudioProcessorEditorKorvo::setFixedAspectRatio(float widthOverHeight)
{
    // JUCE's VST3 wrapper divides the width by this ratio in float and takes the smallest
    // integer container: 960 / float(960 / 444) is 444.00001 there, so the host would make
    // the window 445 high. One float step up keeps every step of the scale table exact
    // (720 x 333, 960 x 444, 1440 x 666) there and in JUCE's own rounding.
    boundsConstrainer.setFixedAspectRatio(
        double(std::nextafter(widthOverHeight, std::numeric_limits<float>::infinity())));
}

void AudioProcessorEditorKorvo::setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    boundsConstrainer.setSizeLimits(minWidth, minHeight, maxWidth, maxHeight);
}

// Also puts the editor at its parent's origin, dropping any earlier offset. When the size really
// changes, JUCE calls resized() and the listeners hear of it.
void AudioProcessorEditorKorvo::setSize(int width, int height) { setBounds(0, 0, width, height); }

// Null and repeated registrations are ignored, so a listener gets one call per resize and a single
// removal is enough.
void AudioProcessorEditorKorvo::addListener(IConstrainedResizeComponent::Listener* listener)
{
    if (listener != nullptr && std::find(resizeListeners.begin(), resizeListeners.end(), listener) == resizeListeners.end())
        resizeListeners.push_back(listener);
}

void AudioProcessorEditorKorvo::removeListener(IConstrainedResizeComponent::Listener* listener)
{
    resizeListeners.erase(std::remove(resizeListeners.begin(), resizeListeners.end(), listener),
                          resizeListeners.end());
}

// The id is ignored because a refresh rewrites all bound controls anyway. Requests that arrive
// between two ticks therefore merge into one refresh.
void AudioProcessorEditorKorvo::refreshRequested(const juce::String&) { refreshFlag.exchange(1); }

void AudioProcessorEditorKorvo::stateLoaded()
{
    // The pad's view and zoom are restored only after a state load. Ordinary refreshes leave them
    // alone, so a parameter change does not disturb the view the user has chosen.
    xyStateFlag.exchange(1);
    refreshFlag.exchange(1);
}

void AudioProcessorEditorKorvo::enableWalls(bool enabled)
{
    for (auto* wall : {&panel.topWall, &panel.leftWall, &panel.rightWall, &panel.bottomWall, &panel.frontWall,
                       &panel.backWall})
        wall->setEnabled(enabled);
}

void AudioProcessorEditorKorvo::enableReverbControls(bool enabled)
{
    panel.reverbLevel.setEnabled(enabled);
    panel.reverbLowPass.setEnabled(enabled);
    panel.reverbHighPass.setEnabled(enabled);
}

// The real-time toggle belongs to this group, so it cannot be clicked while reflections are off.
void AudioProcessorEditorKorvo::enableReflectionControls(bool enabled)
{
    panel.reflectionLevel.setEnabled(enabled);
    panel.realtimeToggle.setEnabled(enabled);
    panel.reflectionLowPass.setEnabled(enabled);
    panel.reflectionHighPass.setEnabled(enabled);
}

// Keeps one kind of coordinate input live at a time: the three polar sliders, or Cartesian input
// on the pad.
void AudioProcessorEditorKorvo::setPolarMode(bool polar)
{
    panel.azimuth.setEnabled(polar);
    panel.elevation.setEnabled(polar);
    panel.distance.setEnabled(polar);
    panel.xyPad.setCartesianEnabled(!polar);
}

// Any index other than 0 or 1 gives Z, so callers have to stay within 0 to 2.
juce::String AudioProcessorEditorKorvo::axisParameterId(int axis) const
{
    const ParameterIds& ids = halvoxProcessor.getParameterIds();
    return axis == 0 ? ids.getXId() : axis == 1 ? ids.getYId() : ids.getZId();
}

// Adjusts the dependent controls at once, then writes the parameter. The toggle's 0 or 1 is
// already a normalised value and needs no conversion. A button that is not recognised changes
// nothing and requests no refresh.
void AudioProcessorEditorKorvo::buttonClicked(juce::Button* button)
{
    const ParameterIds& ids = halvoxProcessor.getParameterIds();
    const bool on = button->getToggleState();
    const float value = on ? 1.0f : 0.0f;

    if (button == &panel.realtimeToggle) {
        enableWalls(on);
        panel.xyPad.setWallsVisible(on);
        setParameterInGesture(ids.getRealTimeAuralizationId(), value);
    } else if (button == &panel.reverbToggle) {
        enableReverbControls(on);
        setParameterInGesture(ids.getReverbOnId(), value);
    } else if (button == &panel.polarToggle) {
        setPolarMode(on);
        // The coordinates go first, so that the synchroniser switches to a consistent
        // position; only the switch itself is a gesture.
        if (on) {
            setParameter(ids.getAzimuthId(), float(panel.azimuth.getValue()));
            setParameter(ids.getElevationId(), float(panel.elevation.getValue()));
            setParameter(ids.getDistanceId(), float(panel.distance.getValue()));
        } else {
            for (int axis = 0; axis < 3; ++axis)
                setParameter(axisParameterId(axis), panel.xyPad.getAxisValue(axis));
        }
        setParameterInGesture(ids.getCoordinateSystemId(), value);
    } else if (button == &panel.reflectionsToggle) {
        enableReflectionControls(on);
        // Walls need both switches. With reflections just turned on but the real-time value at 0,
        // the walls stay disabled and hidden; at 1 they appear. A missing parameter counts as off.
        const auto* realtime = valueTreeState.getRawParameterValue(ids.getRealTimeAuralizationId());
        const bool walls = on && realtime != nullptr && realtime->load() > 0.5f;
        enableWalls(walls);
        panel.xyPad.setWallsVisible(walls);
        setParameterInGesture(ids.getReflectionOnId(), value);
    } else if (button == &panel.performanceToggle) {
        setParameterInGesture(ids.getPerformanceModeId(), value);
    } else if (button == &panel.bassBoostToggle) {
        setParameterInGesture(ids.getBassBoostId(), value);
    } else if (button == &panel.bypassToggle) {
        setParameterInGesture(ids.getBypassId(), value);
    } else {
        return;
    }
    // A parameter that already held the value notifies nobody, and a switch the room type
    // overrules (reverb in "Direct Signal") keeps its value: the toggle must still show
    // the processor's state again.
    refreshFlag.exchange(1);
}

void AudioProcessorEditorKorvo::comboBoxChanged(juce::ComboBox* box)
{
    // The output menu reports here too, and its events end at this test.
    if (box != &panel.roomMenu)
        return;
    const int id = panel.roomMenu.getSelectedId();
    if (id <= 0)
        return;
    const juce::String parameterId = halvoxProcessor.getParameterIds().getVirtualAcousticsId();
    // JUCE reserves item id 0 for no selection, so the items count from 1 while the parameter
    // counts from 0. Item 3 becomes the value 2, which is then normalised.
    if (auto* parameter = valueTreeState.getParameter(parameterId))
        setParameterInGesture(parameterId, parameter->convertTo0to1(float(id - 1)));
}

// Calls f for each flagged axis whose parameter exists. Flags of true, false, true visit axis 0
// and then axis 2.
void AudioProcessorEditorKorvo::forFlaggedAxes(bool x, bool y, bool z,
                                               const std::function<void(juce::RangedAudioParameter&, int)>& f)
{
    const bool flags[] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) // X first
        if (flags[axis])
            if (auto* parameter = valueTreeState.getParameter(axisParameterId(axis)))
                f(*parameter, axis);
}

// Sends values without a gesture of its own, since the drag callbacks below open and close one for
// each flagged axis.
void AudioProcessorEditorKorvo::xyPadValueChanged(XYPad* pad, bool x, bool y, bool z)
{
    if (pad == &panel.xyPad)
        forFlaggedAxes(x, y, z, [pad](juce::RangedAudioParameter& p, int axis) {
            p.setValueNotifyingHost(p.convertTo0to1(pad->getAxisValue(axis)));
        });
}

void AudioProcessorEditorKorvo::xyPadDragStarted(XYPad* pad, bool x, bool y, bool z)
{
    if (pad == &panel.xyPad)
        forFlaggedAxes(x, y, z, [this](juce::RangedAudioParameter& p, int) { beginGesture(p); });
}

void AudioProcessorEditorKorvo::xyPadDragEnded(XYPad* pad, bool x, bool y, bool z)
{
    if (pad == &panel.xyPad)
        forFlaggedAxes(x, y, z, [this](juce::RangedAudioParameter& p, int) { endGesture(p); });
}

// The counterpart of the restore in timerCallback: view and zoom are packed into one state and
// stored in the processor, so they can be read back from there.
void AudioProcessorEditorKorvo::xyPadViewChanged(XYPad* pad)
{
    if (pad != &panel.xyPad)
        return;
    halvoxProcessor.setXYPadState(XYPadState::of(std::uint32_t(pad->getView()), std::uint32_t(pad->getZoom())));
}

// Sends the position 0, 0, 3 in the parameters' own units. The pad's points are not written here.
void AudioProcessorEditorKorvo::xyPadDoubleClicked(XYPad* pad)
{
    if (pad != &panel.xyPad)
        return;
    setParameter(axisParameterId(0), 0.0f);
    setParameter(axisParameterId(1), 0.0f);
    setParameter(axisParameterId(2), 3.0f);
}

void AudioProcessorEditorKorvo::timerCallback()
{
    // Polled on each tick, because no flag announces a change of this state.
    panel.connectionLight.setConnected(halvoxProcessor.isHeadRotationActive());
    // Cleared before the work: a change that arrives while the controls are written is
    // shown by the next tick instead of being lost.
    if (refreshFlag.exchange(0) != 0)
        refreshFromProcessor();
    if (xyStateFlag.exchange(0) != 0) {
        const XYPadState state = halvoxProcessor.getXYPadState();
        panel.xyPad.setViewAndZoom(int(state.view()), int(state.zoom()));
    }
}

// Rewrites the controls from the processor's state. Toggles and the room menu are set without
// notification; otherwise buttonClicked or comboBoxChanged would send the values just read back to
// the host as new gestures.
void AudioProcessorEditorKorvo::refreshFromProcessor()
{
    const bool polar = halvoxProcessor.getCoordinateSynchronizer().getMode() == 0;
    panel.polarToggle.setToggleState(polar, juce::dontSendNotification);
    setPolarMode(polar);

    // One position feeds both displays, Cartesian for the pad and polar for the sliders further
    // down, so they describe the same point. The call takes elevation before azimuth.
    const auto position = velk::SphericalPosition::fromPolar(parameters->getElevation(), parameters->getAzimuth(),
                                                             parameters->getDistance());
    panel.xyPad.setAxisValue(0, position.getX(), false);
    panel.xyPad.setAxisValue(1, position.getY(), false);
    panel.xyPad.setAxisValue(2, position.getZ(), false);

    // Looks at the first input bus. With a single channel the left and right points are not
    // updated and the stereo width slider is disabled.
    const bool stereo = halvoxProcessor.getChannelCountOfBus(true, 0) > 1;
    panel.xyPad.setStereo(stereo);
    if (stereo) {
        // The two views read the same parameter set for channel 0 (left) and channel 1 (right).
        const auto right =
            velk::SphericalPosition::fromPolar(rightView.getElevation(), rightView.getAzimuth(), rightView.getDistance());
        panel.xyPad.setRightPoint(right.getX(), right.getY(), right.getZ());
        const auto left =
            velk::SphericalPosition::fromPolar(leftView.getElevation(), leftView.getAzimuth(), leftView.getDistance());
        panel.xyPad.setLeftPoint(left.getX(), left.getY(), left.getZ());
    }

    panel.azimuth.setValue(position.getAzimuth());
    panel.elevation.setValue(position.getElevation());
    panel.distance.setValue(position.getDistance());
    panel.reflectionLevel.setValue(parameters->getReflectionGain());
    panel.masterGain.setValue(parameters->getMasterGain());
    panel.lfeGain.setValue(parameters->getLfeGain());
    panel.reverbLevel.setValue(parameters->getReverbGain());
    panel.directLevel.setValue(parameters->getDirectGain());
    panel.distanceScale.setValue(parameters->getDistanceScale());
    panel.azimuthScale.setValue(parameters->getAzimuthScale());
    panel.occlusion.setValue(parameters->getOcclusion());
    panel.stereoWidth.setValue(parameters->getStereoWidth());
    panel.stereoWidth.setEnabled(stereo);

    panel.bypassToggle.setToggleState(parameters->isBypassed(), juce::dontSendNotification);
    panel.bassBoostToggle.setToggleState(parameters->isBassBoostEnabled(), juce::dontSendNotification);

    panel.reflectionLowPass.setValue(parameters->getReflectionLowPass());
    panel.reflectionHighPass.setValue(parameters->getReflectionHighPass());
    panel.reverbLowPass.setValue(parameters->getReverbLowPass());
    panel.reverbHighPass.setValue(parameters->getReverbHighPass());
    panel.roomSize.setValue(parameters->getRoomSize());

    // Clarity comes from the extra set unwrapped in the constructor. The slider takes the value as
    // it is, while the graph takes it converted by toFraction.
    const float clarity = clarityHolder->getClarity();
    panel.clarity.setValue(clarity);
    panel.graph.setClarity(clarityHolder->toFraction(clarity));

    // Each wall value goes to its slider and to the pad, so the two have to be written together.
    panel.frontWall.setValue(parameters->getFrontWall());
    panel.xyPad.setFrontWall(parameters->getFrontWall());
    panel.backWall.setValue(parameters->getBackWall());
    panel.xyPad.setBackWall(parameters->getBackWall());
    panel.topWall.setValue(parameters->getTopWall());
    panel.xyPad.setTopWall(parameters->getTopWall());
    panel.bottomWall.setValue(parameters->getBottomWall());
    panel.xyPad.setBottomWall(parameters->getBottomWall());
    panel.leftWall.setValue(parameters->getLeftWall());
    panel.xyPad.setLeftWall(parameters->getLeftWall());
    panel.rightWall.setValue(parameters->getRightWall());
    panel.xyPad.setRightWall(parameters->getRightWall());

    // The room type and the mode switches below are read from this one snapshot, which is released
    // when the method returns.
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    parameters->createReloadParameterSet(snapshot);
    int roomItem = 0;
    try {
        roomItem = velk::roomTypeDictionary.valueOf(snapshot->getRoomType());
    } catch (const std::out_of_range&) {
        roomItem = 0; // a type outside the menu shows nothing rather than ending the host
    }
    panel.roomMenu.setSelectedId(roomItem, juce::dontSendNotification);
    panel.performanceToggle.setToggleState(snapshot->isPerformanceMode(), juce::dontSendNotification);
    const bool reverb = snapshot->isReverbActive();
    panel.reverbToggle.setToggleState(reverb, juce::dontSendNotification);
    enableReverbControls(reverb);
    const bool reflections = snapshot->areReflectionsActive();
    // The same rule as in buttonClicked. With real-time on and reflections off, the real-time
    // toggle still shows on but is disabled, and the walls are hidden.
    const bool walls = snapshot->isRealtimeAuralization() && reflections;
    panel.realtimeToggle.setToggleState(snapshot->isRealtimeAuralization(), juce::dontSendNotification);
    panel.xyPad.setWallsVisible(walls);
    enableWalls(walls);
    panel.reflectionsToggle.setToggleState(reflections, juce::dontSendNotification);
    enableReflectionControls(reflections);
}

// Finds the label by component name, so these strings must match the names the pad gives its
// children. The axis indexes the array directly and must be 0 to 2. The result is null when no
// child has the name or it is of another type.
Highlightable<juce::Label>* AudioProcessorEditorKorvo::padLabel(int axis)
{
    static const char* const names[] = {"labelX", "labelY", "labelZ"};
    for (auto* child : panel.xyPad.getChildren())
        if (child->getName() == names[axis])
            return dynamic_cast<Highlightable<juce::Label>*>(child);
    return nullptr;
}

// Tries the sliders, the room menu, the toggles and the pad labels in turn, and returns an empty
// string when none match. The slider presenters decide themselves which components are theirs.
juce::String AudioProcessorEditorKorvo::parameterIdOf(juce::Component& component)
{
    for (const auto& b : sliderBindings)
        if (b.presenter->ownsComponent(&component))
            return b.parameterId;
    // A combo box shows its text in a child label, so a direct child of the menu counts as the
    // menu.
    if (&component == &panel.roomMenu || component.getParentComponent() == &panel.roomMenu)
        return halvoxProcessor.getParameterIds().getVirtualAcousticsId();
    for (const auto& t : toggleBindings)
        if (&component == t.button)
            return t.parameterId;
    for (int axis = 0; axis < 3; ++axis)
        if (auto* label = padLabel(axis); label != nullptr && &component == label)
            return axisParameterId(axis);
    return {};
}

// Returns -1 both for a component tied to no parameter and for an id the state does not know.
int AudioProcessorEditorKorvo::getControlParameterIndex(juce::Component& component)
{
    const juce::String id = parameterIdOf(component);
    if (id.isEmpty())
        return -1;
    auto* parameter = valueTreeState.getParameter(id);
    return parameter != nullptr ? parameter->getParameterIndex() : -1;
}

// The reverse lookup: the host's index leads to a parameter id, and the id to the control. The
// search stops at the first match, and an index out of range is ignored.
void AudioProcessorEditorKorvo::setControlHighlight(ParameterControlHighlightInfo info)
{
    const auto& all = halvoxProcessor.getParameters();
    if (info.parameterIndex < 0 || info.parameterIndex >= all.size())
        return;
    // The tables are keyed by id, so a parameter of a type that carries none cannot be matched and
    // is passed over.
    const auto* parameter = dynamic_cast<const juce::AudioProcessorParameterWithID*>(all[info.parameterIndex]);
    if (parameter == nullptr)
        return;
    const juce::String& id = parameter->paramID;
    const ParameterIds& ids = halvoxProcessor.getParameterIds();

    for (const auto& b : sliderBindings)
        if (b.parameterId == id) {
            // Slider presenters take a packed ARGB colour and have a separate call to clear it,
            // whereas the other controls take an on flag together with the colour.
            if (info.isHighlighted)
                b.presenter->setHighlight(info.suggestedColour.getARGB());
            else
                b.presenter->clearHighlight();
            return;
        }
    for (const auto& t : toggleBindings)
        if (t.parameterId == id) {
            t.highlight(info.isHighlighted, info.suggestedColour);
            return;
        }
    if (id == ids.getVirtualAcousticsId()) {
        panel.roomMenu.setHighlighted(info.isHighlighted, info.suggestedColour);
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
        if (id == axisParameterId(axis)) {
            if (auto* label = padLabel(axis))
                label->setHighlighted(info.isHighlighted, info.suggestedColour);
            return;
        }
}

} // namespace halvox::korvo
