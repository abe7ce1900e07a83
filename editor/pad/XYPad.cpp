#include "editor/pad/XYPad.h"

#include "editor/pad/XyzToggleButtons.h"
#include "editor/widgets/TypedNumber.h"
#include "editor/widgets/ValueText.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvox {

namespace {

const juce::Colour valueColour{14, 255, 242};
constexpr int viewButtonRadioGroup = 3;

// One image serves the normal, hover and pressed states, so the button looks alike in all three.
// The first flag, false, keeps setImages from resizing the button to the image; its bounds come
// from resized().
void dressZoomButton(juce::ImageButton& button, const char* data, int size)
{
    button.setButtonText({});
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
    const auto image = juce::ImageCache::getFromMemory(data, size);
    const auto clear = juce::Colours::transparentBlack;
    button.setImages(false, true, true, image, 1.0f, clear, image, 1.0f, clear, image, 1.0f, clear);
}

void dressValueLabel(juce::Label& label)
{
    label.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 10.0f));
    label.setJustificationType(juce::Justification::centred);
    label.setEditable(true, true, false);
    label.setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    dressValueText(label, valueColour);
}

} // namespace

// The range arguments have to describe the widest view, because the zoom step starts at its
// maximum and zoomTowards narrows the range from there: -30 and 30 with step 2 give 30 - 10 - 8,
// so ±12. The typed limits may come in either order and are sorted, as std::clamp needs. The
// canvas is built from the range members, so they must stay declared before it.
XYPad::XYPad(int rangeMinimumArg, int rangeMaximumArg, int typedMinimumArg, int typedMaximumArg, float x, float y,
             float z, DistanceRange distance, int zoomStep)
    : rangeMinimum(static_cast<float>(rangeMinimumArg)),
      rangeMaximum(static_cast<float>(std::max(rangeMinimumArg, rangeMaximumArg))),
      typedMaximum(static_cast<float>(std::max(typedMinimumArg, typedMaximumArg))),
      typedMinimum(static_cast<float>(std::min(typedMinimumArg, typedMaximumArg))),
      values{x, y, z},
      distanceRange(distance),
      background(std::clamp(zoomStep, 0, zoomSteps - 1), viewXZ),
      canvas(rangeMinimum, rangeMaximum, {x, y, z})
{
    zoomInButton = std::make_unique<juce::ImageButton>("zoomInButton");
    zoomOutButton = std::make_unique<juce::ImageButton>("zoomOutButton");
    dressZoomButton(*zoomInButton, BinaryData::xyPad_button_zoomin_on_png, BinaryData::xyPad_button_zoomin_on_pngSize);
    dressZoomButton(*zoomOutButton, BinaryData::xyPad_button_zoomout_on_png, BinaryData::xyPad_button_zoomout_on_pngSize);
    const char* labelNames[] = {"labelX", "labelY", "labelZ"};
    for (std::size_t axis = 0; axis < labels.size(); ++axis) {
        labels[axis] = std::make_unique<Highlightable<juce::Label>>(labelNames[axis], "0");
        dressValueLabel(*labels[axis]);
    }
    xzButton = std::make_unique<XzToggleButton>();
    zyButton = std::make_unique<ZyToggleButton>();
    xyButton = std::make_unique<XyToggleButton>();

    addAndMakeVisible(background);
    addAndMakeVisible(canvas);
    // The range starts at its widest step, where there is nothing to zoom out to.
    addAndMakeVisible(*zoomInButton);
    addChildComponent(*zoomOutButton);
    zoomOutButton->setEnabled(false);
    zoomInButton->addListener(this);
    zoomOutButton->addListener(this);
    for (auto& label : labels) {
        addAndMakeVisible(*label);
        label->addListener(this);
    }
    for (juce::Button* button : {static_cast<juce::Button*>(xzButton.get()), static_cast<juce::Button*>(zyButton.get()),
                                 static_cast<juce::Button*>(xyButton.get())}) {
        button->setRadioGroupId(viewButtonRadioGroup);
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    // The button listeners have to be in place by now: this notification runs buttonClicked, whose
    // selectView gives the canvas its first pair of axes. No pad listener can be registered yet,
    // so none is told.
    xzButton->setToggleState(true, juce::sendNotification);

    // A press on the canvas goes to that component and not to the pad beneath it, so the pad
    // listens to the canvas and its children.
    canvas.addMouseListener(this, true);
    updateWalls();
    zoomTowards(zoomStep);
    for (int axis = 0; axis < 3; ++axis)
        updateAxis(axis);
}

XYPad::~XYPad()
{
    canvas.removeMouseListener(this);
}

// Stores the value without testing it against the distance range or the typed limits; the input
// handlers do that before they call. Listeners are told after the store, so getAxisValue already
// gives them the new value. An axis outside 0 to 2 changes nothing.
void XYPad::setAxisValue(int axis, float value, bool notify)
{
    if (axis < 0 || axis > 2)
        return;
    values[static_cast<std::size_t>(axis)] = value;
    updateAxis(axis);
    if (notify)
        notifyValueChanged(single(axis));
}

float XYPad::getAxisValue(int axis) const
{
    return axis >= 0 && axis <= 2 ? values[static_cast<std::size_t>(axis)] : 0.0f;
}

// Sets the button silently, since a notification would run buttonClicked and so reach the
// listeners; the view therefore has to be selected here. Marker and walls come last because their
// pixels depend on both the axes and the range.
void XYPad::setViewAndZoom(int view, int zoomStep)
{
    juce::Button* viewButton = nullptr;
    switch (view) {
    case viewXZ: viewButton = xzButton.get(); break;
    case viewZY: viewButton = zyButton.get(); break;
    case viewXY: viewButton = xyButton.get(); break;
    default: break;
    }
    if (viewButton != nullptr)
        viewButton->setToggleState(true, juce::dontSendNotification);
    selectView(view);
    zoomTowards(zoomStep);
    updateMarker();
    updateWalls();
}

void XYPad::setCartesianEnabled(bool enabled)
{
    cartesianEnabled = enabled;
    for (auto& label : labels)
        enableValueText(*label, enabled);
    if (!enabled) {
        // A drag under way when the coordinate system turns polar must still close its
        // gesture, or the host keeps the parameters in a gesture for ever.
        mouseDownAccepted = false;
        endGesture();
    }
}

void XYPad::setStereo(bool stereo) { canvas.setStereoInput(stereo); }

void XYPad::setLeftPoint(float x, float y, float z) { canvas.setLeftPosition({x, y, z}); }

void XYPad::setRightPoint(float x, float y, float z) { canvas.setRightPosition({x, y, z}); }

void XYPad::setWallsVisible(bool visible) { canvas.setWallsShown(visible); }

void XYPad::setLeftWall(float distance) { setWall(XYCanvas::leftWall, distance); }

void XYPad::setRightWall(float distance) { setWall(XYCanvas::rightWall, distance); }

void XYPad::setTopWall(float distance) { setWall(XYCanvas::topWall, distance); }

void XYPad::setBottomWall(float distance) { setWall(XYCanvas::bottomWall, distance); }

void XYPad::setFrontWall(float distance) { setWall(XYCanvas::frontWall, distance); }

void XYPad::setBackWall(float distance) { setWall(XYCanvas::backWall, distance); }

void XYPad::setWall(XYCanvas::Wall wall, float distance)
{
    walls[wall] = distance;
    updateWall(wall); // the canvas repaints when the line it draws moves
}

void XYPad::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void XYPad::removeListener(Listener* listener) { listeners.remove(listener); }

void XYPad::mouseDown(const juce::MouseEvent& e)
{
    mouseDownAccepted = false;
    const auto pointer = e.getEventRelativeTo(&canvas).position;
    if (!canvas.getLocalBounds().toFloat().contains(pointer))
        return;
    const auto value = pixelToValue(pointer);
    if (!cartesianEnabled) {
        canvas.setGhostState(XYCanvas::ghostPolar);
        canvas.showGhost(valueToPixel(value.x, value.y));
        return;
    }
    // A modifier held at the press already keeps its axis: the source must not jump to the
    // pointer first and only then move along the free axis.
    const auto target = pointerTarget(value, e.mods);
    if (!isInDistanceRange(target.position[0], target.position[1], target.position[2])) {
        showRefused(target);
        return;
    }
    beginGesture(displayedAxes());
    applyTarget(target);
    mouseDownAccepted = true;
}

void XYPad::mouseDrag(const juce::MouseEvent& e)
{
    if (!cartesianEnabled || !e.mods.isAnyMouseButtonDown() || !mouseDownAccepted || !e.mouseWasDraggedSinceMouseDown())
        return;
    applyPointer(e);
}

void XYPad::mouseUp(const juce::MouseEvent& e)
{
    const bool accepted = std::exchange(mouseDownAccepted, false);
    if (cartesianEnabled && accepted)
        applyPointer(e);
    // Whatever happened since the press, a release closes the gesture.
    endGesture();
}

void XYPad::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!cartesianEnabled || !e.mods.isAltDown())
        return;
    // A listener may delete the pad (a reset can rebuild the editor).
    const juce::Component::BailOutChecker checker(this);
    listeners.callChecked(checker, [this](Listener& l) { l.xyPadDoubleClicked(this); });
}

// Works in fixed pixels and ignores the pad's own size: the canvas is 258 high and the row of
// controls below it ends at 282.
void XYPad::resized()
{
    background.setBounds(canvasBounds);
    canvas.setBounds(canvasBounds);
    xzButton->setBounds(0, 258, 26, 24);
    zyButton->setBounds(24, 258, 25, 24);
    xyButton->setBounds(47, 258, 25, 24);
    labels[0]->setBounds(84, 264, 30, 12);
    labels[1]->setBounds(128, 264, 30, 12);
    labels[2]->setBounds(173, 264, 30, 12);
    zoomOutButton->setBounds(204, 258, 27, 24);
    zoomInButton->setBounds(232, 258, 27, 24);

    canvas.setMarkerDiameter(markerDiameter);
    canvas.setRange(rangeMinimum, rangeMaximum);
    background.setZoom(zoom);
    updateMarker();
    canvas.repaint();
    background.repaint();
}

void XYPad::buttonClicked(juce::Button* button)
{
    if (button == xzButton.get() || button == zyButton.get() || button == xyButton.get()) {
        // The radio group also reports the button it turns off; only the one turned on
        // selects a view.
        if (button->getToggleState())
            selectView(button == xzButton.get() ? viewXZ : (button == zyButton.get() ? viewZY : viewXY));
    } else if (button == zoomInButton.get()) {
        zoomIn();
    } else if (button == zoomOutButton.get()) {
        zoomOut();
    }
    // A new view changes the axes and a new zoom the range, so the pixels of marker and walls are
    // out of date in either case.
    updateMarker();
    repaint();
    updateWalls();
    listeners.call([this](Listener& l) { l.xyPadViewChanged(this); });
}

void XYPad::labelTextChanged(juce::Label* label)
{
    const auto found = std::find_if(labels.begin(), labels.end(), [label](const auto& l) { return l.get() == label; });
    if (found == labels.end())
        return;
    const int axis = static_cast<int>(found - labels.begin());
    const auto index = static_cast<std::size_t>(axis);

    // Read as every value box reads it. A text without a number leaves the value as it was.
    const auto read = readTypedNumber(label->getText(), typedMinimum, typedMaximum);
    if (!read) {
        label->setText(juce::String(values[index], 2), juce::dontSendNotification);
        return;
    }
    const auto typed = static_cast<float>(*read);

    auto position = values;
    position[index] = typed;
    if (!isInDistanceRange(position[0], position[1], position[2])) {
        // Shows the current value again; the same handling then runs for it.
        label->setText(juce::String(values[index], 2), juce::sendNotification);
        return;
    }
    // A value typed while a drag holds a gesture goes into that gesture, which its release
    // ends with the axes it began with.
    const bool ownGesture = !gestureActive;
    beginGesture(single(axis));
    setAxisValue(axis, typed, true);
    if (ownGesture)
        endGesture();
}

// Maps the range onto the canvas with the vertical axis flipped, since pixels count downwards: at
// ±30 the value (15, 15) gives 45 / 60 * 258 = 193.5 across and 0.25 * 258 = 64.5 down. The result
// is not limited, so a value outside the range falls outside the canvas. A range of width 0 gives
// the centre.
juce::Point<float> XYPad::valueToPixel(float horizontal, float vertical) const
{
    const float width = rangeMaximum - rangeMinimum;
    const auto w = static_cast<float>(canvasBounds.getWidth());
    const auto h = static_cast<float>(canvasBounds.getHeight());
    if (width <= 0.0f)
        return {w / 2.0f, h / 2.0f};
    return {(horizontal - rangeMinimum) / width * w, (1.0f - (vertical - rangeMinimum) / width) * h};
}

// Limits the pointer to the canvas first, so a drag beyond an edge gives the value at that edge:
// at ±30, x = 300 counts as 258 and gives 30.
juce::Point<float> XYPad::pixelToValue(juce::Point<float> pixel) const
{
    const float width = rangeMaximum - rangeMinimum;
    const auto w = static_cast<float>(canvasBounds.getWidth());
    const auto h = static_cast<float>(canvasBounds.getHeight());
    const float px = std::clamp(pixel.x, 0.0f, w);
    const float py = std::clamp(pixel.y, 0.0f, h);
    return {px / w * width + rangeMinimum, (1.0f - py / h) * width + rangeMinimum};
}

XYPad::AxisMask XYPad::displayedAxes() const
{
    AxisMask mask;
    for (const int axis : {canvas.getHorizontalAxis(), canvas.getVerticalAxis()}) {
        mask.x = mask.x || axis == 0;
        mask.y = mask.y || axis == 1;
        mask.z = mask.z || axis == 2;
    }
    return mask;
}

XYPad::AxisMask XYPad::single(int axis) { return {axis == 0, axis == 1, axis == 2}; }

// Measures from the origin and includes both limits: (3, 4, 0) lies at 5. A NaN coordinate fails
// the comparisons and so counts as out of range.
bool XYPad::isInDistanceRange(float x, float y, float z) const
{
    const float distance = std::sqrt(x * x + y * y + z * z);
    return distance >= distanceRange.minimum && distance <= distanceRange.maximum;
}

void XYPad::updateAxis(int axis)
{
    const auto index = static_cast<std::size_t>(axis);
    labels[index]->setText(juce::String(values[index], 2), juce::dontSendNotification);
    if (axis == canvas.getHorizontalAxis() || axis == canvas.getVerticalAxis())
        updateMarker();
}

void XYPad::updateMarker()
{
    canvas.setMarkerPosition(valueToPixel(values[static_cast<std::size_t>(canvas.getHorizontalAxis())],
                                          values[static_cast<std::size_t>(canvas.getVerticalAxis())]));
}

// Places a wall by its distance from the canvas centre, which stands for 0 while the range is
// symmetric. At ±12 a distance of 6 gives 6 / 24 * 258 = 64.5 pixels, so the right wall falls at
// 129 + 64.5 = 193.5 and the left one at 64.5. Top and front share a direction because y and z
// each point up in the views where they are vertical.
void XYPad::updateWall(XYCanvas::Wall wall)
{
    const float distance = walls[wall];
    const float width = rangeMaximum - rangeMinimum;
    const int w = canvasBounds.getWidth();
    const int h = canvasBounds.getHeight();
    const auto halfW = static_cast<float>(w / 2);
    const auto halfH = static_cast<float>(h / 2);
    const float dx = width > 0.0f ? distance / width * static_cast<float>(w) : 0.0f;
    const float dy = width > 0.0f ? distance / width * static_cast<float>(h) : 0.0f;
    float position = 0.0f;
    switch (wall) {
    case XYCanvas::rightWall: position = halfW + dx; break;
    case XYCanvas::leftWall: position = halfW - dx; break;
    case XYCanvas::topWall:
    case XYCanvas::frontWall: position = halfH - dy; break;
    case XYCanvas::bottomWall:
    case XYCanvas::backWall: position = halfH + dy; break;
    default: break;
    }
    canvas.setWall(wall, distance > 0.1f, position);
}

void XYPad::updateWalls()
{
    for (int wall = 0; wall < XYCanvas::wallCount; ++wall)
        updateWall(static_cast<XYCanvas::Wall>(wall));
}

// The two numbers after the view are the horizontal and the vertical axis: 0 for x, 1 for y, 2 for
// z.
void XYPad::selectView(int view)
{
    switch (view) {
    case viewXZ: canvas.setView(view, 0, 2); break;
    case viewZY: canvas.setView(view, 2, 1); break;
    case viewXY: canvas.setView(view, 0, 1); break;
    default: canvas.setView(view); break; // an unknown view keeps the axes shown
    }
    background.setView(view);
}

// Narrows the range by the table entry of the step being left, then lowers the step: from ±30 the
// entries 10, 8, 6 and 3 give ±20, ±12, ±6 and ±3. The button that has no effect at an end is
// hidden and disabled there, and leaving that end brings it back.
void XYPad::zoomIn()
{
    if (zoom == 0)
        return;
    if (zoom == zoomSteps - 1) {
        zoomOutButton->setEnabled(true);
        zoomOutButton->setVisible(true);
    }
    const float step = zoomTable[static_cast<std::size_t>(zoom)];
    rangeMinimum += step;
    rangeMaximum = std::max(rangeMaximum - step, rangeMinimum);
    --zoom;
    if (zoom == 0) {
        zoomInButton->setEnabled(false);
        zoomInButton->setVisible(false);
    }
    zoomChanged();
}

// Mirrors zoomIn, which is why the step is raised before the table is read: going from 3 to 4 adds
// entry 4, the one zoomIn took off on the way from 4 to 3.
void XYPad::zoomOut()
{
    if (zoom == zoomSteps - 1)
        return;
    if (zoom == 0) {
        zoomInButton->setEnabled(true);
        zoomInButton->setVisible(true);
    }
    ++zoom;
    const float step = zoomTable[static_cast<std::size_t>(zoom)];
    rangeMinimum -= step;
    rangeMaximum = std::max(rangeMaximum + step, rangeMinimum);
    if (zoom == zoomSteps - 1) {
        zoomOutButton->setEnabled(false);
        zoomOutButton->setVisible(false);
    }
    zoomChanged();
}

void XYPad::zoomTowards(int zoomStep)
{
    // Zooming stops at both ends, so only a reachable step is asked for.
    const int target = std::clamp(zoomStep, 0, zoomSteps - 1);
    while (zoom > target)
        zoomIn();
    while (zoom < target)
        zoomOut();
}

// Leaves marker and walls at their old pixels, so code that zooms has to update them afterwards;
// zoomTowards can then take several steps at the cost of one update.
void XYPad::zoomChanged()
{
    canvas.setRange(rangeMinimum, rangeMaximum);
    background.setZoom(zoom);
}

XYPad::PointerTarget XYPad::pointerTarget(juce::Point<float> value, const juce::ModifierKeys& mods) const
{
    PointerTarget target;
    target.horizontal = canvas.getHorizontalAxis();
    target.vertical = canvas.getVerticalAxis();
    target.setHorizontal = !mods.isAltDown();
    target.setVertical = !mods.isCtrlDown();
    target.value = value;
    // The distance is checked on the position that would be stored: with a modifier held, one
    // axis keeps its value, and the pointer alone says nothing about the distance.
    target.position = values;
    if (target.setHorizontal)
        target.position[static_cast<std::size_t>(target.horizontal)] = value.x;
    if (target.setVertical)
        target.position[static_cast<std::size_t>(target.vertical)] = value.y;
    return target;
}

void XYPad::showRefused(const PointerTarget& target)
{
    canvas.setGhostState(XYCanvas::ghostOutOfRange);
    canvas.showGhost(valueToPixel(target.position[static_cast<std::size_t>(target.horizontal)],
                                  target.position[static_cast<std::size_t>(target.vertical)]));
}

void XYPad::applyTarget(const PointerTarget& target)
{
    if (target.setHorizontal)
        setAxisValue(target.horizontal, target.value.x, true);
    if (target.setVertical)
        setAxisValue(target.vertical, target.value.y, true);
}

void XYPad::applyPointer(const juce::MouseEvent& e)
{
    const auto target = pointerTarget(pixelToValue(e.getEventRelativeTo(&canvas).position), e.mods);
    if (!isInDistanceRange(target.position[0], target.position[1], target.position[2])) {
        showRefused(target);
        return;
    }
    applyTarget(target);
}

void XYPad::beginGesture(AxisMask axes)
{
    if (gestureActive)
        return;
    gestureActive = true;
    gestureAxes = axes;
    listeners.call([this, axes](Listener& l) { l.xyPadDragStarted(this, axes.x, axes.y, axes.z); });
}

// Does nothing without a running gesture, so a release or a switch to polar can call it
// unconditionally. The flag is cleared before the listeners run, so one that calls back into the
// pad cannot end the same gesture twice.
void XYPad::endGesture()
{
    if (!gestureActive)
        return;
    gestureActive = false;
    const auto axes = gestureAxes;
    listeners.call([this, axes](Listener& l) { l.xyPadDragEnded(this, axes.x, axes.y, axes.z); });
}

void XYPad::notifyValueChanged(AxisMask axes)
{
    listeners.call([this, axes](Listener& l) { l.xyPadValueChanged(this, axes.x, axes.y, axes.z); });
}

} // namespace halvox
