/*
 * Tests how the window's size, the stored scale and the screen size settle on each other, using
 * fakes for the screen and the window. Both fakes call their listener directly, so a whole chain
 * of reactions finishes inside one call and can be checked on the next line. The editor scale
 * drives the window's size, and a resize of the window feeds back into the persistent scale. The
 * last test covers the simpler presenter that only forwards a scale to a view.
 */
#include "editor/kit/Factory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace halvox;

// Holds a single listener: adding a second replaces the first, and removing one that is not
// registered changes nothing.
struct FakeScreen : IScreenSizeChangeNotifier {
    ScreenSize size;
    Listener* listener = nullptr;
    ScreenSize getScreenSize() const override { return size; }
    void addListener(Listener* l) override { listener = l; }
    void removeListener(Listener* l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    void change(int w, int h)
    {
        // Stored before the call, so a listener that asks for the size gets the new one.
        size = {w, h};
        if (listener)
            listener->screenSizeChanged(w, h);
    }
};

struct FakeWindow : IConstrainedResizeComponent {
    float aspect = 0;
    int minW = 0, minH = 0, maxW = 0, maxH = 0, width = 0, height = 0;
    Listener* listener = nullptr;
    void setFixedAspectRatio(float r) override { aspect = r; }
    void setSizeLimits(int a, int b, int c, int d) override
    {
        minW = a;
        minH = b;
        maxW = c;
        maxH = d;
    }
    void setSize(int w, int h) override
    {
        // Reporting only real changes ends the feedback loop: a listener that sets the size again
        // from its callback stops once the size repeats.
        const bool changed = w != width || h != height;
        width = w;
        height = h;
        if (changed && listener)
            listener->componentResized(w, h);
    }
    void addListener(Listener* l) override { listener = l; }
    void removeListener(Listener* l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    // Applies the raw size without limits or aspect ratio and always reports it, leaving the
    // correction to the code under test.
    void userDrags(int w, int h)
    {
        width = w;
        height = h;
        if (listener)
            listener->componentResized(w, h);
    }
};

// The window of one editor: persistent scale, editor scale, presenter and synchroniser
// built in the order the editor builds them.
struct Window {
    Window(float persistent, int screenW, int screenH) : persistentScale(persistent), editorScale(persistent)
    {
        // The screen needs its size before the synchroniser is created, since the scale is fitted
        // to it during construction.
        screen.size = {screenW, screenH};
        factory.createConstrainedResizeComponentPresenter(presenter, window, persistentScale, editorScale, 960, 444);
        factory.createUiScaleSynchronizer(sync, screen, persistentScale, editorScale, 960, 444);
    }
    Factory factory;
    FloatValue persistentScale;
    FloatValue editorScale;
    FakeScreen screen;
    FakeWindow window;
    // Declared last and so destroyed first, while the window, screen and values they were given
    // still exist.
    std::unique_ptr<IPresenter> presenter;
    std::unique_ptr<ISynchronizer> sync;
};

TEST(WindowScale, OpensAtThePersistentScaleOrTheNextStepThatIsSmaller)
{
    struct Case {
        float persistent;
        int screenW, screenH;
        float editor;
        int width, height;
        float persistentAfter; // the window's own resize writes the scale back
    };
    // A size must be smaller than the screen in both directions. At 1.5 the window is 1440 wide,
    // too wide for 1366, so it drops to 1.25 and 1200 by 555. 961 by 445 is the smallest screen
    // that takes 960 by 444.
    const Case cases[] = {
        {1.25f, 1920, 1040, 1.25f, 1200, 555, 1.25f},
        {1.5f, 1366, 728, 1.25f, 1200, 555, 1.25f},
        {1.0f, 900, 700, 0.75f, 720, 333, 0.75f},
        {1.0f, 961, 445, 1.0f, 960, 444, 1.0f},
        {1.0f, 960, 700, 0.75f, 720, 333, 0.75f}, // strictly smaller than the screen
        {1.6f, 3000, 2000, 1.5f, 1440, 666, 1.5f},  // beyond the largest: clamped by the resize
        {0.75f, 500, 300, 0.75f, 720, 333, 0.75f}, // no step below the smallest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.persistent << " on " << c.screenW << "x" << c.screenH);
        Window w(c.persistent, c.screenW, c.screenH);
        EXPECT_EQ(w.editorScale.get(), c.editor);
        EXPECT_EQ(w.window.width, c.width);
        EXPECT_EQ(w.window.height, c.height);
        // The limits come from the scale range, not the opening scale: 960 and 444 times 0.75 and
        // times 1.5.
        EXPECT_EQ(w.window.minW, 720);
        EXPECT_EQ(w.window.minH, 333);
        EXPECT_EQ(w.window.maxW, 1440);
        EXPECT_EQ(w.window.maxH, 666);
        EXPECT_FLOAT_EQ(w.window.aspect, 960.0f / 444.0f);
        EXPECT_EQ(w.persistentScale.get(), c.persistentAfter);
    }
}

TEST(WindowScale, UserResizeSetsTheClampedPersistentScaleAndResizesAgain)
{
    struct Case {
        int dragWidth;
        float persistent;
    };
    // Only the width sets the scale: 700/960 is about 0.73 and rises to 0.75, while 1500/960 is
    // about 1.56 and falls to 1.5. A width of 960 leaves the scale at 1.0, yet the dragged height
    // must still return to 444.
    for (const Case c : {Case{1100, 1100.0f / 960.0f}, Case{700, 0.75f}, Case{1500, 1.5f}, Case{960, 1.0f}}) {
        Window w(1.0f, 1920, 1040);
        w.window.userDrags(c.dragWidth, 500);
        EXPECT_FLOAT_EQ(w.persistentScale.get(), c.persistent);
        // For 1100 the height is 444 times 1.14583, or 508.75, so 509 replaces the dragged 500.
        EXPECT_EQ(w.window.width, nearest(960.0f * c.persistent));
        EXPECT_EQ(w.window.height, nearest(444.0f * c.persistent));
    }
}

TEST(WindowScale, ScreenChangeReappliesTheFit)
{
    Window w(1.5f, 1920, 1040);
    EXPECT_EQ(w.editorScale.get(), 1.5f);
    // A larger screen still holds 1440 by 666, so nothing changes.
    w.screen.change(2560, 1400);
    EXPECT_EQ(w.editorScale.get(), 1.5f);
    // Now 1440 exceeds the width, and the smaller step must reach the window as well as the editor
    // scale.
    w.screen.change(1366, 728);
    EXPECT_EQ(w.editorScale.get(), 1.25f);
    EXPECT_EQ(w.window.width, 1200);
    EXPECT_EQ(w.window.height, 555);
}

TEST(WindowScale, ScalePresenterPassesTheScaleAtOnceAndOnChange)
{
    struct View : IScaleComponent {
        std::vector<float> scales;
        void setScale(float s) override { scales.push_back(s); }
    } view;
    Factory factory;
    FloatValue scale(1.25f);
    std::unique_ptr<IPresenter> presenter;
    factory.createScalePresenter(presenter, view, scale);
    scale.set(0.75f);
    // After this the view must hear nothing more, so the 1.0 set next is absent from the recorded
    // scales.
    presenter.reset();
    scale.set(1.0f);
    EXPECT_EQ(view.scales, (std::vector<float>{1.25f, 0.75f}));
}

} // namespace
