/*
 * Exercises the small observable values, the presenters and synchroniser built on them, and the
 * adapters over JUCE widgets. Most objects come from the factory, which fills a unique_ptr passed
 * by the caller, and the tests then change a value or fake a mouse event and look at the other
 * end. Changes made on the message thread are expected to show at once. A change to the
 * engine-ready flag made on another thread reaches the overlay only when the message loop runs,
 * which is why some tests pump the loop before they check.
 */
#include "editor/kit/Factory.h"
#include "editor/kit/OverlaysVisibilityStateBundle.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace halvox;

struct BoolLog : IBoolValue::Listener {
    void valueChanged(bool v) override { values.push_back(v); }
    std::vector<bool> values;
};

struct FloatLog : IFloatValue::Listener {
    void valueChanged(float v) override { values.push_back(v); }
    std::vector<float> values;
};

TEST(BoolValue, NotifiesOnChangeOnlyButToggleAlways)
{
    BoolValue value;
    BoolLog log;
    value.addListener(&log);
    value.addListener(&log); // once only
    value.addListener(nullptr);

    EXPECT_FALSE(value.get());
    // The value starts false, so this set is silent, as is the second set to true. The first set
    // to true and the two toggles are heard, which gives true, false, true. A listener registered
    // twice would have logged each of them double.
    value.set(false);
    value.set(true);
    value.set(true);
    value.toggle();
    value.toggle();
    EXPECT_EQ(log.values, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(value.get());

    value.removeListener(&log);
    value.set(false);
    EXPECT_EQ(log.values.size(), 3u);
}

// The engine-ready flag is set on the preparing host thread while the editor's overlay
// synchroniser goes away on the message thread.
TEST(BoolValue, RemovalWaitsForANotificationOnTheHostThread)
{
    // Enters, sleeps and then looks whether its removal has already returned; the flag is raised
    // first so that the test can time the removal to fall inside the callback.
    struct Slow : IBoolValue::Listener {
        void valueChanged(bool) override
        {
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (removed.load())
                ++late;
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> removed{false};
        std::atomic<int> late{0};
    };
    BoolValue value;
    auto watcher = std::make_unique<Slow>();
    value.addListener(watcher.get());
    std::thread host([&] { value.set(true); });
    // Waits until the callback is running, since a removal before that would have nothing to wait
    // for.
    while (!watcher->entered)
        std::this_thread::yield();
    value.removeListener(watcher.get());
    watcher->removed = true;
    host.join();
    EXPECT_EQ(watcher->late.load(), 0);
}

TEST(FloatValue, EverySetNotifiesAndStorageCanLiveOutside)
{
    float storage = 1.0f;
    // Passing std::ref binds the value to the caller's variable: a set writes through to it, and a
    // direct write to the variable is seen by the next get without a notification.
    FloatValue outside(std::ref(storage));
    FloatValue inside(0.5f);
    FloatLog log;
    outside.addListener(&log);
    outside.addListener(&log);
    outside.addListener(nullptr);

    EXPECT_EQ(inside.get(), 0.5f);
    EXPECT_EQ(outside.get(), 1.0f);
    outside.set(1.25f);
    outside.set(1.25f);
    EXPECT_EQ(storage, 1.25f);
    // Two equal sets give two entries, so there is no check for change here, unlike in the bool
    // value. Four entries would mean that the second registration had counted.
    EXPECT_EQ(log.values, (std::vector<float>{1.25f, 1.25f}));
    storage = 0.75f;
    EXPECT_EQ(outside.get(), 0.75f);
}

// Writes through a pointer to the test's own bool, so the state can still be read after the
// presenter has taken over the object.
struct FakeShowable : IShowable {
    explicit FakeShowable(bool* shown) : shown(shown) {}
    void setVisible(bool v) override { *shown = v; }
    bool isVisible() const override { return *shown; }
    bool* shown;
};

// Keeps one listener and raises no events itself; the test calls that listener directly in place
// of a mouse.
struct FakeClickable : IClickable {
    void addListener(Listener* l) override { listener = l; }
    void removeListener(Listener* l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    Listener* listener = nullptr;
};

TEST(Presenters, VisibilityFollowsTheValueAndMouseHoldInvertsIt)
{
    Factory factory;
    BoolValue flag;
    // Starts opposite to the flag, so the check after creation shows that the presenter applies
    // the current value at once and doesn't wait for a change.
    bool shown = true;
    std::unique_ptr<IPresenter> visibility;
    factory.createComponentVisibilityPresenter(visibility, std::make_unique<FakeShowable>(&shown), flag);
    EXPECT_FALSE(shown);
    flag.set(true);
    EXPECT_TRUE(shown);

    BoolValue held;
    auto clickable = std::make_unique<FakeClickable>();
    // The raw pointer is taken before ownership moves into the presenter, because the unique_ptr
    // is empty afterwards.
    FakeClickable* click = clickable.get();
    std::unique_ptr<IPresenter> hold;
    factory.createMouseHoldPresenter(hold, std::move(clickable), held);
    ASSERT_NE(click->listener, nullptr);
    click->listener->mousePressed();
    EXPECT_TRUE(held.get());
    click->listener->mouseReleased();
    EXPECT_FALSE(held.get());
}

// The overlay state of a panel and its synchroniser over an engine-ready flag.
struct OverlayWiring {
    OverlayWiring(bool ready, bool suppressed)
    {
        // Both inputs are set before the synchroniser exists, so the first visible state must come
        // from its creation and not from a notification.
        engineReady.set(ready);
        bundle.getWarningSuppressed().set(suppressed);
        Factory().createWarningOverlayVisibilitySynchronizer(sync, bundle.getWarningVisible(), engineReady,
                                                             bundle.getWarningSuppressed());
    }
    bool visible() { return bundle.getWarningVisible().get(); }

    // Members are destroyed in reverse order, so the synchroniser goes first, while the values it
    // was given still exist. Keep it last.
    OverlaysVisibilityStateBundle bundle;
    BoolValue engineReady;
    std::unique_ptr<ISynchronizer> sync;
};

TEST(WarningOverlayVisibilitySynchronizer, OverlayShowsWhileTheEngineIsNotReady)
{
    struct Case {
        bool ready, suppressed, visible;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, false}}) {
        OverlayWiring w(c.ready, c.suppressed);
        EXPECT_EQ(w.visible(), c.visible) << c.ready << c.suppressed;
    }

    OverlayWiring w(false, false);
    EXPECT_TRUE(w.visible());
    w.engineReady.set(true);
    EXPECT_FALSE(w.visible());
    w.engineReady.set(false);
    EXPECT_TRUE(w.visible());
    w.sync.reset();
    w.engineReady.set(true);
    EXPECT_TRUE(w.visible()); // no longer listening
}

// The engine-ready flag changes on the preparing host thread; the overlay may change only on
// the message thread.
TEST(WarningOverlayVisibilitySynchronizer, AChangeOnAnotherThreadArrivesWhenTheMessageLoopRuns)
{
    struct ThreadLog : IBoolValue::Listener {
        void valueChanged(bool v) override
        {
            values.push_back(v);
            // Once false this stays false, so a single notification on a wrong thread is enough to
            // fail the test.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }
        std::vector<bool> values;
        bool onMessageThread = true;
    };
    OverlayWiring w(false, false);
    BoolValue& ready = w.engineReady;
    ThreadLog log;
    w.bundle.getWarningVisible().addListener(&log);
    // The join guarantees that the flag has already changed, so a still visible overlay shows that
    // the change is waiting for the message loop.
    std::thread([&] { ready.set(true); }).join();
    EXPECT_TRUE(w.visible()) << "not before the message loop runs";
    EXPECT_TRUE(test::runMessageLoopUntil([&] { return !w.visible(); }));

    // All three changes are made before the loop runs again, and the flag ends where the overlay
    // must become visible.
    std::thread([&] {
        ready.set(false);
        ready.set(true);
        ready.set(false);
    }).join();
    EXPECT_TRUE(test::runMessageLoopUntil([&] { return w.visible(); })) << "the last state counts";
    // Four poll intervals leave time for surplus updates to appear. The log must hold just one
    // entry for the first change and one for the burst of three: false, then true.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(4 * WarningOverlayVisibilitySynchronizer::pollIntervalMs);
    EXPECT_EQ(log.values, (std::vector<bool>{false, true}));
    EXPECT_TRUE(log.onMessageThread);

    w.sync.reset();
    std::thread([&] { ready.set(true); }).join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(4 * WarningOverlayVisibilitySynchronizer::pollIntervalMs);
    EXPECT_TRUE(w.visible()); // no longer listening
    w.bundle.getWarningVisible().removeListener(&log);
}

TEST(Widgets, AdaptersDriveTheirJuceWidgets)
{
    juce::ToggleButton button;
    Factory factory;
    std::unique_ptr<Toggle> toggle;
    factory.createToggle(toggle, button);
    struct Clicks : IButton::Listener {
        void buttonClicked(IButton&) override { ++count; }
        int count = 0;
    } clicks;
    toggle->addListener(&clicks);
    toggle->setToggleState(true);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(clicks.count, 0); // no notification
    // JUCE delivers a triggered click through the message queue, so the count can change only
    // after the loop has run.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(clicks.count, 1);

    juce::Label label;
    juce::Component panel;
    std::unique_ptr<Label> labelAdapter;
    factory.createLabel(labelAdapter, label);
    // The two escaped bytes are one accented letter in UTF-8. Reading them as single-byte
    // characters would turn them into two letters and fail the comparison.
    labelAdapter->setText("scale \xc3\xa9");
    EXPECT_EQ(label.getText().toStdString(), "scale \xc3\xa9");

    panel.setVisible(true);
    // Wrapping the component hides it, even though it was made visible just before.
    ShowableComponent showable(panel);
    EXPECT_FALSE(panel.isVisible());
    showable.setVisible(true);
    EXPECT_TRUE(showable.isVisible());
}

} // namespace
