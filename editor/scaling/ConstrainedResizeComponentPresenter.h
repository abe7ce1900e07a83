/*
 * Puts an interface between the scaling logic and the actual window, so the presenter needs only a
 * ratio, limits, a size and resize reports. The presenter listens to the editor scale and to the
 * window, and writes only to the persistent scale.
 */
#pragma once

#include "editor/kit/FloatValue.h"
#include "editor/kit/Markers.h"

namespace halvox {

// The window as the scale pieces see it.
class IConstrainedResizeComponent {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void componentResized(int width, int height) = 0;
    };

    virtual ~IConstrainedResizeComponent() = default;
    virtual void setFixedAspectRatio(float widthOverHeight) = 0;
    virtual void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    virtual void setSize(int width, int height) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// Sizes the window from the editor scale; a user resize sets the persistent scale.
class ConstrainedResizeComponentPresenter : public IPresenter,
                                            private IFloatValue::Listener,
                                            private IConstrainedResizeComponent::Listener {
public:
    // The window and both values are held by reference and must outlive the presenter, whose
    // destructor still unregisters from the window and the editor scale.
    ConstrainedResizeComponentPresenter(IConstrainedResizeComponent& window, IFloatValue& persistentScale,
                                        IFloatValue& editorScale, int baseWidth, int baseHeight);
    ~ConstrainedResizeComponentPresenter() override;

private:
    void valueChanged(float scale) override;
    void componentResized(int width, int height) override;

    IConstrainedResizeComponent& window;
    IFloatValue& persistentScale;
    IFloatValue& editorScale;
    // Size at scale 1. Both must be above zero, since the width divides every reported resize and
    // the height divides the aspect ratio.
    const int baseWidth;
    const int baseHeight;
};

} // namespace halvox
