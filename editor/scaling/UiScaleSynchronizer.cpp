/*
 * Recomputes the editor scale from the persistent scale and the screen size, once during
 * construction and again whenever either source notifies its listener.
 */
#include "editor/scaling/UiScaleSynchronizer.h"

#include <cmath>

namespace halvox {

int nearest(float x) { return int(std::lround(x)); }

UiScaleSynchronizer::UiScaleSynchronizer(IScreenSizeChangeNotifier& n, IFloatValue& persistent, IFloatValue& editor,
                                         int w, int h)
    : notifier(n), persistentScale(persistent), editorScale(editor), baseWidth(w), baseHeight(h)
{
    notifier.addListener(this);
    persistentScale.addListener(this);
    apply();
}

UiScaleSynchronizer::~UiScaleSynchronizer()
{
    persistentScale.removeListener(this);
    notifier.removeListener(this);
}

float UiScaleSynchronizer::stepBelow(float s)
{
    float chosen = steps.front();
    for (float step : steps)
        if (step < s)
            chosen = step;
    return chosen;
}

void UiScaleSynchronizer::apply()
{
    const ScreenSize screen = notifier.getScreenSize();
    const float s = persistentScale.get();
    // Both comparisons are strict, so a window exactly as wide as the screen counts as too big:
    // base 800 at 1.25 gives 1000, which on a 1000 wide screen selects 1.0.
    if (nearest(float(baseWidth) * s) < screen.width && nearest(float(baseHeight) * s) < screen.height)
        editorScale.set(s);
    else
        editorScale.set(stepBelow(s));
}

} // namespace halvox
