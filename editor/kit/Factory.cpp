/*
 * Builds products with make_unique and hands them over through the caller's out pointer. The new
 * object is complete before the assignment destroys whatever out held, so during a replacement
 * both exist for a moment and may both be registered as listeners. If a constructor throws, out
 * keeps its former object. Arguments that arrive as unique_ptr are moved on into the product,
 * while references are only passed through and stay the caller's to keep alive.
 */
#include "editor/kit/Factory.h"

namespace halvox {

void Factory::createToggle(std::unique_ptr<Toggle>& out, juce::Button& button) const
{
    out = std::make_unique<Toggle>(button);
}

void Factory::createTimer(std::unique_ptr<Timer>& out) const { out = std::make_unique<Timer>(); }

void Factory::createTextEditor(std::unique_ptr<TextEditor>& out, juce::TextEditor& editor) const
{
    out = std::make_unique<TextEditor>(editor);
}

void Factory::createLabel(std::unique_ptr<Label>& out, juce::Label& label) const
{
    out = std::make_unique<Label>(label);
}

void Factory::createUrl(std::unique_ptr<Url>& out, juce::URL& url) const { out = std::make_unique<Url>(url); }

void Factory::createTextButton(std::unique_ptr<TextButton>& out, juce::Button& button) const
{
    out = std::make_unique<TextButton>(button);
}

void Factory::createComponentVisibilityPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IShowable> view,
                                                 IBoolValue& value) const
{
    // The view must not be null: the presenter's constructor sets its visibility straight away.
    out = std::make_unique<ComponentVisibilityPresenter>(std::move(view), value);
}

void Factory::createMouseHoldPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IClickable> clickable,
                                       IBoolValue& value) const
{
    out = std::make_unique<MouseHoldPresenter>(std::move(clickable), value);
}

void Factory::createUrlLaunchPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IButton> button,
                                       std::unique_ptr<IUrl> url) const
{
    out = std::make_unique<UrlLaunchPresenter>(std::move(button), std::move(url));
}

void Factory::createTogglePresenter(std::unique_ptr<IPresenter>& out, IToggleValue& value,
                                    std::unique_ptr<IToggle> toggle) const
{
    // This constructor can throw std::invalid_argument. The toggle has been moved by then and is
    // destroyed with the failed presenter, so the caller can't try again with the same one.
    out = std::make_unique<TogglePresenter>(value, std::move(toggle));
}

void Factory::createWarningOverlayVisibilitySynchronizer(std::unique_ptr<ISynchronizer>& out,
                                                         IBoolValue& overlayVisible, IBoolValue& engineReady,
                                                         IBoolValue& suppress) const
{
    // All three share one type, so a swapped order would still compile. The first is written; the
    // other two are read.
    out = std::make_unique<WarningOverlayVisibilitySynchronizer>(overlayVisible, engineReady, suppress);
}

void Factory::createWatchDogPresenter(std::unique_ptr<IPresenter>& out, IAction& target, IWatchDog& watchDog) const
{
    out = std::make_unique<WatchDogPresenter>(target, watchDog);
}

void Factory::createDelayedAction(std::unique_ptr<IDelayedAction>& out, std::function<void()> action,
                                  int delayMs) const
{
    // Building it starts no timer; the delay counts from trigger.
    out = std::make_unique<DelayedAction>(std::move(action), delayMs);
}

void Factory::createWatchDog(std::unique_ptr<IWatchDog>& out, std::function<bool()> source) const
{
    // Polling starts in the constructor, before a listener can be added, so source has to be ready
    // to be called from here on.
    out = std::make_unique<WatchDog>(std::move(source));
}

void Factory::createButton(std::unique_ptr<Button>& out, juce::Button& button) const
{
    out = std::make_unique<Button>(button);
}

void Factory::createShowableVisibilityPresenter(std::unique_ptr<IPresenter>& out, std::unique_ptr<IButton> button,
                                                IBoolValue& value) const
{
    out = std::make_unique<ShowableVisibilityPresenter>(std::move(button), value);
}

void Factory::createScalePresenter(std::unique_ptr<IPresenter>& out, IScaleComponent& view, IFloatValue& value) const
{
    out = std::make_unique<ScalePresenter>(view, value);
}

void Factory::createFloatValue(std::unique_ptr<IFloatValue>& out, float& storage) const
{
    // std::ref selects the constructor that points at storage. A plain float argument would select
    // the one that copies an initial value, and later writes would never reach storage.
    out = std::make_unique<FloatValue>(std::ref(storage));
}

void Factory::createFloatValueOver(std::unique_ptr<IFloatValue>& out, float& storage) const
{
    // This is a virtual call, so a subclass that overrides createFloatValue changes this method's
    // product too.
    createFloatValue(out, storage);
}

void Factory::createPreferenceSynchronizer(std::unique_ptr<ISynchronizer>& out, IPersistentPropertySet& properties,
                                           IPreferenceHandler& handler) const
{
    out = std::make_unique<PreferenceSynchronizer>(properties, handler);
}

void Factory::createConstrainedResizeComponentPresenter(std::unique_ptr<IPresenter>& out,
                                                        IConstrainedResizeComponent& window,
                                                        IFloatValue& persistentScale, IFloatValue& editorScale,
                                                        int baseWidth, int baseHeight) const
{
    // The two scales share a type, and so do the two sizes, so keep the order: the compiler can't
    // catch a swap.
    out = std::make_unique<ConstrainedResizeComponentPresenter>(window, persistentScale, editorScale, baseWidth,
                                                                baseHeight);
}

void Factory::createUiScaleSynchronizer(std::unique_ptr<ISynchronizer>& out, IScreenSizeChangeNotifier& notifier,
                                        IFloatValue& persistentScale, IFloatValue& editorScale, int baseWidth,
                                        int baseHeight) const
{
    out = std::make_unique<UiScaleSynchronizer>(notifier, persistentScale, editorScale, baseWidth, baseHeight);
}

} // namespace halvox
