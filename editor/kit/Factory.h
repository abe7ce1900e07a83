/*
 * Puts the making of widgets, values, presenters and synchronisers behind one abstract class, so
 * code that holds an IFactory can be given another implementation. Results come back through the
 * first parameter, a unique_ptr the caller owns. Parameters taken by unique_ptr pass into the
 * product; those taken by reference stay with the caller. Products are combined in stages: a
 * widget wraps a JUCE object, then a presenter takes the widget and binds it to a value. Destroy
 * presenters and synchronisers before the values they refer to, since some of their destructors
 * still unregister there.
 */
#pragma once

#include "editor/kit/BoolValue.h"
#include "editor/kit/FloatValue.h"
#include "editor/kit/Presenters.h"
#include "editor/kit/WarningOverlayVisibilitySynchronizer.h"
#include "editor/kit/Widgets.h"
#include "editor/scaling/ConstrainedResizeComponentPresenter.h"
#include "editor/scaling/PersistentPropertySet.h"
#include "editor/scaling/PreferenceHandler.h"
#include "editor/scaling/PreferenceSynchronizer.h"
#include "editor/scaling/ScalePresenter.h"
#include "editor/scaling/UiScaleSynchronizer.h"

#include <functional>
#include <memory>

namespace halvox {

// The GUI factory: every piece of the interface kit is made here.
class IFactory {
public:
    virtual ~IFactory() = default;

    // The widget methods fill a pointer to the concrete class, not to an interface, so the caller
    // can move the result into a presenter parameter of whichever interface that class implements.
    virtual void createToggle(std::unique_ptr<Toggle>& out, juce::Button& button) const = 0;
    // The timer already ticks at 30 Hz when it is handed over; ticks before a listener is added go
    // nowhere.
    virtual void createTimer(std::unique_ptr<Timer>& out) const = 0;
    // The juce::TextEditor must outlive the product, whose destructor unregisters from it.
    virtual void createTextEditor(std::unique_ptr<TextEditor>& out, juce::TextEditor& editor) const = 0;
    virtual void createLabel(std::unique_ptr<Label>& out, juce::Label& label) const = 0;
    virtual void createUrl(std::unique_ptr<Url>& out, juce::URL& url) const = 0;
    virtual void createTextButton(std::unique_ptr<TextButton>& out, juce::Button& button) const = 0;
    // The view takes on the value's current state during construction and follows its changes
    // afterwards.
    virtual void createComponentVisibilityPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IShowable> view,
                                                    IBoolValue& value) const = 0;
    // Press and release each flip the value, so it ends where it began: a value that starts true
    // is false during the hold and true again after release.
    virtual void createMouseHoldPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IClickable> clickable,
                                          IBoolValue& value) const = 0;
    // The presenter owns both the button and the URL, so the caller has only the presenter to
    // keep.
    virtual void createUrlLaunchPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IButton> button,
                                          std::unique_ptr<IUrl> url) const = 0;
    // The value comes first here, unlike in the presenters above. A toggle that is not also an
    // IButton makes the call throw std::invalid_argument.
    virtual void createTogglePresenter(std::unique_ptr<IPresenter>& out, IToggleValue& value,
                                       std::unique_ptr<IToggle> toggle) const = 0;
    // The overlay value is set once during construction. With engineReady false and suppress false
    // it becomes true; if either turns true, it becomes false.
    virtual void createWarningOverlayVisibilitySynchronizer(std::unique_ptr<ISynchronizer>& out,
                                                            IBoolValue& overlayVisible, IBoolValue& engineReady,
                                                            IBoolValue& suppress) const = 0;
    // The target is performed on every true report, not only when the condition changes: a
    // condition that holds for two seconds gives about 30 calls at 15 Hz. The target must cope
    // with repeats.
    virtual void createWatchDogPresenter(std::unique_ptr<IPresenter>& out, IAction& target,
                                         IWatchDog& watchDog) const = 0;
    // Triggering again during the wait restarts it: with a delay of 500 ms, triggers at 0 and 300
    // ms run the action once, at about 800 ms.
    virtual void createDelayedAction(std::unique_ptr<IDelayedAction>& out, std::function<void()> action,
                                     int delayMs) const = 0;
    // The source must not be an empty function, and it should return quickly because it runs on
    // the message thread at each tick.
    virtual void createWatchDog(std::unique_ptr<IWatchDog>& out, std::function<bool()> source) const = 0;
    virtual void createButton(std::unique_ptr<Button>& out, juce::Button& button) const = 0;
    // A click writes the opposite of the current value. The presenter does not listen to the
    // value, so changes made elsewhere leave the button as it is.
    virtual void createShowableVisibilityPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IButton> button,
                                                   IBoolValue& value) const = 0;
    virtual void createScalePresenter(std::unique_ptr<IPresenter>& out, IScaleComponent& view,
                                      IFloatValue& value) const = 0;
    // Code that writes to storage directly is seen by the next get, but only set tells the
    // listeners.
    virtual void createFloatValue(std::unique_ptr<IFloatValue>& out, float& storage) const = 0;
    virtual void createFloatValueOver(std::unique_ptr<IFloatValue>& out, float& storage) const = 0;
    virtual void createPreferenceSynchronizer(std::unique_ptr<ISynchronizer>& out, IPersistentPropertySet& properties,
                                              IPreferenceHandler& handler) const = 0;
    // The presenter gets the window and both scales as references; the caller goes on owning them.
    virtual void createConstrainedResizeComponentPresenter(std::unique_ptr<IPresenter>& out,
                                                           IConstrainedResizeComponent& window,
                                                           IFloatValue& persistentScale, IFloatValue& editorScale,
                                                           int baseWidth, int baseHeight) const = 0;
    virtual void createUiScaleSynchronizer(std::unique_ptr<ISynchronizer>& out, IScreenSizeChangeNotifier& notifier,
                                           IFloatValue& persistentScale, IFloatValue& editorScale, int baseWidth,
                                           int baseHeight) const = 0;
};

// Holds no data, so its const methods depend on their arguments alone and one instance can serve
// several callers.
class Factory : public IFactory {
public:
    void createToggle(std::unique_ptr<Toggle>& out, juce::Button& button) const override;
    void createTimer(std::unique_ptr<Timer>& out) const override;
    void createTextEditor(std::unique_ptr<TextEditor>& out, juce::TextEditor& editor) const override;
    void createLabel(std::unique_ptr<Label>& out, juce::Label& label) const override;
    void createUrl(std::unique_ptr<Url>& out, juce::URL& url) const override;
    void createTextButton(std::unique_ptr<TextButton>& out, juce::Button& button) const override;
    void createComponentVisibilityPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IShowable> view,
                                            IBoolValue& value) const override;
    void createMouseHoldPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IClickable> clickable,
                                  IBoolValue& value) const override;
    void createUrlLaunchPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IButton> button,
                                  std::unique_ptr<IUrl> url) const override;
    void createTogglePresenter(std::unique_ptr<IPresenter>& out, IToggleValue& value,
                               std::unique_ptr<IToggle> toggle) const override;
    void createWarningOverlayVisibilitySynchronizer(std::unique_ptr<ISynchronizer>& out, IBoolValue& overlayVisible,
                                                    IBoolValue& engineReady, IBoolValue& suppress) const override;
    void createWatchDogPresenter(std::unique_ptr<IPresenter>& out, IAction& target, IWatchDog& watchDog) const override;
    void createDelayedAction(std::unique_ptr<IDelayedAction>& out, std::function<void()> action,
                             int delayMs) const override;
    void createWatchDog(std::unique_ptr<IWatchDog>& out, std::function<bool()> source) const override;
    void createButton(std::unique_ptr<Button>& out, juce::Button& button) const override;
    void createShowableVisibilityPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IButton> button,
                                           IBoolValue& value) const override;
    void createScalePresenter(std::unique_ptr<IPresenter>& out, IScaleComponent& view,
                              IFloatValue& value) const override;
    void createFloatValue(std::unique_ptr<IFloatValue>& out, float& storage) const override;
    void createFloatValueOver(std::unique_ptr<IFloatValue>& out, float& storage) const override;
    void createPreferenceSynchronizer(std::unique_ptr<ISynchronizer>& out, IPersistentPropertySet& properties,
                                      IPreferenceHandler& handler) const override;
    void createConstrainedResizeComponentPresenter(std::unique_ptr<IPresenter>& out,
                                                   IConstrainedResizeComponent& window, IFloatValue& persistentScale,
                                                   IFloatValue& editorScale, int baseWidth,
                                                   int baseHeight) const override;
    void createUiScaleSynchronizer(std::unique_ptr<ISynchronizer>& out, IScreenSizeChangeNotifier& notifier,
                                   IFloatValue& persistentScale, IFloatValue& editorScale, int baseWidth,
                                   int baseHeight) const override;
};

} // namespace halvox
