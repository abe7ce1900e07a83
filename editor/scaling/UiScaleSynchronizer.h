#pragma once

#include "editor/kit/FloatValue.h"
#include "editor/kit/Markers.h"

#include <array>

namespace halvox {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class IScreenSizeChangeNotifier {
public:
    class Listener {
    public:
        virtual void screenSizeChanged(int width, int height) = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~IScreenSizeChangeNotifier() = default;
    virtual ScreenSize getScreenSize() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// Derives the window's scale from the persistent one: the persistent scale when the
// scaled window fits the screen's user area, else the next smaller step.
class UiScaleSynchronizer : public ISynchronizer,
                            private IScreenSizeChangeNotifier::Listener,
                            private IFloatValue::Listener {
public:
    static constexpr std::array<float, 4> steps{0.75f, 1.0f, 1.25f, 1.5f};
    static constexpr float smallestScale = steps.front();
    static constexpr float largestScale = steps.back();

    UiScaleSynchronizer(IScreenSizeChangeNotifier& notifier, IFloatValue& persistentScale, IFloatValue& editorScale,
                        int baseWidth, int baseHeight);
    ~UiScaleSynchronizer() override;

    // The step below s (1.5 above the table); the smallest step where there is none below.
    static float stepBelow(float s);

private:
    void screenSizeChanged(int, int) override { apply(); }
    void valueChanged(float) override { apply(); }
    void apply();

    IScreenSizeChangeNotifier& notifier;
    IFloatValue& persistentScale;
    IFloatValue& editorScale;
    const int baseWidth;
    const int baseHeight;
};

// nearest(x): rounded to the nearest integer, halves away from zero.
int nearest(float x);

} // namespace halvox
