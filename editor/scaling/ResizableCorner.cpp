/*
 * Draws the resize corner from an embedded SVG and, in the scaled variant, keeps it pinned to the
 * parent's bottom-right. Without a drawing the corner still works but shows nothing.
 */
#include "editor/scaling/ResizableCorner.h"

#include "editor/scaling/UiScaleSynchronizer.h"

#include <BinaryData.h>

#include <algorithm>

namespace halvox {

ResizableCorner::ResizableCorner(juce::Component* target, juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableCornerComponent(target, constrainer),
      drawing(juce::Drawable::createFromImageData(BinaryData::resizableCorner_svg, BinaryData::resizableCorner_svgSize))
{
    if (drawing != nullptr) {
        // Lets the mouse reach the corner itself; otherwise the child drawing would take the
        // drags.
        drawing->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*drawing);
    }
}

void ResizableCorner::resized()
{
    if (drawing == nullptr)
        return;
    const auto b = getLocalBounds().toFloat();
    // A tenth is left free on each side: a 10 pixel corner gets an 8 x 8 drawing.
    const float inset = b.getWidth() / 10.0f;
    drawing->setTransformToFit({b.getX() + inset, b.getY() + inset, std::max(0.0f, b.getWidth() - 2.0f * inset),
                                std::max(0.0f, b.getHeight() - 2.0f * inset)},
                               juce::RectanglePlacement::stretchToFit);
}

void ScaledResizableCorner::setScale(float s)
{
    scale = s;
    resized();
}

void ScaledResizableCorner::resized()
{
    if (auto* parent = getParentComponent()) {
        const int k = nearest(10.0f * scale);
        // At scale 1.5 in a 1440 x 666 parent the corner is 15 pixels square at (1425, 651).
        setBounds(parent->getWidth() - k, parent->getHeight() - k, k, k);
    }
    ResizableCorner::resized();
}

} // namespace halvox
