/*
 * Links scale and window size in both directions: a change of the editor scale sizes the window,
 * and a resize reported by the window becomes the persistent scale. Construction only registers
 * the listeners, so the window keeps its size until the editor scale first changes.
 */
#include "editor/scaling/ConstrainedResizeComponentPresenter.h"

#include "editor/scaling/UiScaleSynchronizer.h"

#include <algorithm>

namespace halvox {

ConstrainedResizeComponentPresenter::ConstrainedResizeComponentPresenter(IConstrainedResizeComponent& w,
                                                                         IFloatValue& persistent, IFloatValue& editor,
                                                                         int bw, int bh)
    : window(w), persistentScale(persistent), editorScale(editor), baseWidth(bw), baseHeight(bh)
{
    editorScale.addListener(this);
    window.addListener(this);
}

ConstrainedResizeComponentPresenter::~ConstrainedResizeComponentPresenter()
{
    window.removeListener(this);
    editorScale.removeListener(this);
}

void ConstrainedResizeComponentPresenter::valueChanged(float s)
{
    const float w = float(baseWidth);
    const float h = float(baseHeight);
    const float lo = UiScaleSynchronizer::smallestScale;
    const float hi = UiScaleSynchronizer::largestScale;
    // Ratio and limits are passed on before the size, so the window already has its constraints
    // when the size arrives.
    window.setFixedAspectRatio(w / h);
    window.setSizeLimits(nearest(lo * w), nearest(lo * h), nearest(hi * w), nearest(hi * h));
    window.setSize(nearest(w * s), nearest(h * s));
}

void ConstrainedResizeComponentPresenter::componentResized(int width, int)
{
    // Width alone decides, as the aspect ratio is fixed: 1440 on a base of 960 gives 1.5.
    const float r = float(width) / float(baseWidth);
    persistentScale.set(std::clamp(r, UiScaleSynchronizer::smallestScale, UiScaleSynchronizer::largestScale));
}

} // namespace halvox
