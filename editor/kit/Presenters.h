#pragma once

#include "editor/kit/BoolValue.h"
#include "editor/kit/Markers.h"
#include "editor/kit/Widgets.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <set>

namespace halvox {

// Shows the view while the value is true.
class ComponentVisibilityPresenter : public IPresenter, private IBoolValue::Listener {
public:
    ComponentVisibilityPresenter(std::unique_ptr<IShowable> view, IBoolValue& value);
    ~ComponentVisibilityPresenter() override;

private:
    void valueChanged(bool v) override { view->setVisible(v); }
    std::unique_ptr<IShowable> view;
    IBoolValue& value;
};

// Inverts the value while the mouse is held on the clickable.
class MouseHoldPresenter : public IPresenter, private IClickable::Listener {
public:
    MouseHoldPresenter(std::unique_ptr<IClickable> clickable, IBoolValue& value);
    ~MouseHoldPresenter() override;

private:
    void mousePressed() override { value.toggle(); }
    void mouseReleased() override { value.toggle(); }
    std::unique_ptr<IClickable> clickable;
    IBoolValue& value;
};

// A click opens the URL.
class UrlLaunchPresenter : public IPresenter, private IButton::Listener {
public:
    UrlLaunchPresenter(std::unique_ptr<IButton> button, std::unique_ptr<IUrl> url);
    ~UrlLaunchPresenter() override;

private:
    void buttonClicked(IButton&) override { url->launch(); }
    std::unique_ptr<IButton> button;
    std::unique_ptr<IUrl> url;
};

// A click inverts the value.
class ShowableVisibilityPresenter : public IPresenter, private IButton::Listener {
public:
    ShowableVisibilityPresenter(std::unique_ptr<IButton> button, IBoolValue& value);
    ~ShowableVisibilityPresenter() override;

private:
    void buttonClicked(IButton&) override { value.set(!value.get()); }
    std::unique_ptr<IButton> button;
    IBoolValue& value;
};

// A switch value that a toggle shows and sets.
class IToggleValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void toggleValueChanged(bool on) = 0;
    };
    virtual ~IToggleValue() = default;
    virtual bool getToggleValue() const = 0;
    virtual void setToggleValue(bool on) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// Keeps the toggle showing the value; a click writes the toggle's state into the value.
// The toggle must also be an IButton (Factory::createToggle makes such toggles).
class TogglePresenter : public IPresenter, private IToggleValue::Listener, private IButton::Listener {
public:
    TogglePresenter(IToggleValue& value, std::unique_ptr<IToggle> toggle);
    ~TogglePresenter() override;

private:
    void toggleValueChanged(bool on) override { toggle->setToggleState(on); }
    void buttonClicked(IButton&) override { value.setToggleValue(toggle->getToggleState()); }
    IToggleValue& value;
    std::unique_ptr<IToggle> toggle;
    IButton* button;
};

// Asks its source at 15 Hz and reports the answer to its listeners.
class IWatchDog {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void watched(bool condition) = 0;
    };
    virtual ~IWatchDog() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class WatchDog : public IWatchDog, private juce::Timer {
public:
    explicit WatchDog(std::function<bool()> source);
    ~WatchDog() override;

    void addListener(Listener* l) override;
    void removeListener(Listener* l) override { listeners.erase(l); }

private:
    void timerCallback() override;
    std::function<bool()> source;
    std::set<Listener*> listeners;
};

// Something a watch dog can set off.
class IAction {
public:
    virtual ~IAction() = default;
    virtual void perform() = 0;
};

class WatchDogPresenter : public IPresenter, private IWatchDog::Listener {
public:
    WatchDogPresenter(IAction& target, IWatchDog& watchDog);
    ~WatchDogPresenter() override;

private:
    void watched(bool condition) override;
    IAction& target;
    IWatchDog& watchDog;
};

class IDelayedAction {
public:
    virtual ~IDelayedAction() = default;
    virtual void trigger() = 0;
};

// trigger starts a one-shot timer; when it fires, the function runs.
class DelayedAction : public IDelayedAction, private juce::Timer {
public:
    DelayedAction(std::function<void()> action, int delayMs);
    ~DelayedAction() override;

    void trigger() override { startTimer(delayMs); }

private:
    void timerCallback() override;
    std::function<void()> action;
    int delayMs;
};

} // namespace halvox
