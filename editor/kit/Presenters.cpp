/*
 * Ties widgets to values: constructors register as listeners, callbacks then carry each change
 * across, and destructors unregister while the owned widgets still exist. WatchDog polls its
 * source and reports to WatchDogPresenter, which performs its action on true; DelayedAction runs
 * its function once after a trigger.
 */
#include "editor/kit/Presenters.h"

#include <stdexcept>

namespace halvox {

ComponentVisibilityPresenter::ComponentVisibilityPresenter(std::unique_ptr<IShowable> v, IBoolValue& val)
    : view(std::move(v)), value(val)
{
    value.addListener(this);
    // Listeners hear only later changes, so the present state is applied here.
    view->setVisible(value.get());
}

ComponentVisibilityPresenter::~ComponentVisibilityPresenter() { value.removeListener(this); }

MouseHoldPresenter::MouseHoldPresenter(std::unique_ptr<IClickable> c, IBoolValue& v) : clickable(std::move(c)), value(v)
{
    clickable->addListener(this);
}

MouseHoldPresenter::~MouseHoldPresenter() { clickable->removeListener(this); }

UrlLaunchPresenter::UrlLaunchPresenter(std::unique_ptr<IButton> b, std::unique_ptr<IUrl> u)
    : button(std::move(b)), url(std::move(u))
{
    button->addListener(this);
}

UrlLaunchPresenter::~UrlLaunchPresenter() { button->removeListener(this); }

ShowableVisibilityPresenter::ShowableVisibilityPresenter(std::unique_ptr<IButton> b, IBoolValue& v)
    : button(std::move(b)), value(v)
{
    button->addListener(this);
}

ShowableVisibilityPresenter::~ShowableVisibilityPresenter() { button->removeListener(this); }

TogglePresenter::TogglePresenter(IToggleValue& v, std::unique_ptr<IToggle> t)
    : value(v), toggle(std::move(t)), button(dynamic_cast<IButton*>(toggle.get()))
{
    // Checked before registering: a throwing constructor gets no destructor call, so a listener
    // added earlier would dangle. A null toggle ends here too, as its dynamic_cast gives null.
    if (button == nullptr)
        throw std::invalid_argument("toggle is no button");
    value.addListener(this);
    button->addListener(this);
    toggle->setToggleState(value.getToggleValue());
}

TogglePresenter::~TogglePresenter()
{
    button->removeListener(this);
    value.removeListener(this);
}

WatchDog::WatchDog(std::function<bool()> s) : source(std::move(s)) { startTimerHz(15); }

WatchDog::~WatchDog() { stopTimer(); }

void WatchDog::addListener(Listener* l)
{
    if (l != nullptr)
        listeners.insert(l);
}

void WatchDog::timerCallback()
{
    const bool condition = source();
    // Listeners may add or remove others while being called. The copy keeps the loop valid, and
    // the count check skips one removed meanwhile.
    const auto copy = listeners;
    for (Listener* l : copy)
        if (listeners.count(l) != 0)
            l->watched(condition);
}

WatchDogPresenter::WatchDogPresenter(IAction& t, IWatchDog& w) : target(t), watchDog(w) { watchDog.addListener(this); }

WatchDogPresenter::~WatchDogPresenter() { watchDog.removeListener(this); }

void WatchDogPresenter::watched(bool condition)
{
    if (condition)
        target.perform();
}

DelayedAction::DelayedAction(std::function<void()> a, int d) : action(std::move(a)), delayMs(d) {}

DelayedAction::~DelayedAction() { stopTimer(); }

void DelayedAction::timerCallback()
{
    // Stopping first makes the timer one-shot and lets the action call trigger again.
    stopTimer();
    action();
}

} // namespace halvox
