/*
 * Puts thin adapters around JUCE widgets behind small interfaces, so code that holds only an
 * interface can drive a control or listen to it without a real widget. Calls go inwards: setters
 * such as setEnabled are passed on to the wrapped widget. Events go outwards: an adapter privately
 * implements the JUCE callback and keeps its own collection of interface listeners. The adapters
 * over existing widgets hold plain references and own nothing, so a widget must outlive its
 * adapter. Listeners are raw pointers too and must be removed before they die.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

namespace halvox {

// Narrow views of JUCE widgets, so that presenters can be tested without them.

class IActivatable {
public:
    virtual ~IActivatable() = default;
    virtual void setEnabled(bool enabled) = 0;
};

class IButton {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The sender is passed along, so one listener can serve several buttons and tell them
        // apart by address.
        virtual void buttonClicked(IButton& button) = 0;
    };
    virtual ~IButton() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IToggle {
public:
    virtual ~IToggle() = default;
    virtual void setToggleState(bool on) = 0; // without notification
    virtual bool getToggleState() const = 0;
};

class ITextButton {
public:
    virtual ~ITextButton() = default;
    virtual void setText(const std::string& text) = 0;
    virtual void setVisible(bool visible) = 0;
};

class ITimer {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void timerTick() = 0;
    };
    virtual ~ITimer() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class ITextEditor {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void textChanged(ITextEditor& editor) = 0;
    };
    virtual ~ITextEditor() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() const = 0;
    virtual void setLookAndFeel(juce::LookAndFeel* lookAndFeel) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class ILabel {
public:
    virtual ~ILabel() = default;
    virtual void setText(const std::string& text) = 0;
    virtual void setVisible(bool visible) = 0;
};

class IUrl {
public:
    virtual ~IUrl() = default;
    virtual void launch() = 0;
};

class IShowable {
public:
    virtual ~IShowable() = default;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
};

class IClickable {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void mousePressed() = 0;
        virtual void mouseReleased() = 0;
    };
    virtual ~IClickable() = default;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// A clickable button: enable it and hear its clicks.
class Button : public IButton, public IActivatable, private juce::Button::Listener {
public:
    explicit Button(juce::Button& button);
    ~Button() override;

    void setEnabled(bool enabled) override { button.setEnabled(enabled); }
    void addListener(IButton::Listener* l) override;
    // Erasing a listener that is not in the set does nothing, so a second removal has no effect.
    void removeListener(IButton::Listener* l) override { listeners.erase(l); }

protected:
    // Protected so that Toggle and TextButton can reach the widget for the state, text and
    // visibility that Button does not cover.
    juce::Button& button;

private:
    void buttonClicked(juce::Button*) override;
    // Holds each pointer once, however often it is inserted; iteration follows pointer values, not
    // the order of registration.
    std::set<IButton::Listener*> listeners;
};

// Button brings the clicks and the enabling, IToggle adds only the on/off state, so one object can
// be handed out under either interface.
class Toggle : public IToggle, public Button {
public:
    explicit Toggle(juce::Button& button) : Button(button) {}

    void setToggleState(bool on) override;
    bool getToggleState() const override { return button.getToggleState(); }
};

class TextButton : public ITextButton, public Button {
public:
    explicit TextButton(juce::Button& button) : Button(button) {}

    void setText(const std::string& text) override;
    void setVisible(bool visible) override { button.setVisible(visible); }
};

// Ticks at 30 Hz from its construction on.
class Timer : public ITimer, private juce::Timer {
public:
    Timer();
    ~Timer() override;

    void addListener(ITimer::Listener* l) override;
    void removeListener(ITimer::Listener* l) override { listeners.erase(l); }

private:
    // JUCE calls this on the message thread, so slow work in a listener holds up painting and
    // input.
    void timerCallback() override;
    std::set<ITimer::Listener*> listeners;
};

class TextEditor : public ITextEditor, public IActivatable, private juce::TextEditor::Listener {
public:
    explicit TextEditor(juce::TextEditor& editor);
    ~TextEditor() override;

    void setEnabled(bool enabled) override { editor.setEnabled(enabled); }
    void setText(const std::string& text) override;
    // The result is UTF-8, so its size in bytes can exceed the number of characters shown.
    std::string getText() const override { return editor.getText().toStdString(); }
    // The editor does not take ownership: pass nullptr, which falls back to the inherited look,
    // before the look-and-feel object is destroyed.
    void setLookAndFeel(juce::LookAndFeel* lookAndFeel) override { editor.setLookAndFeel(lookAndFeel); }
    void addListener(ITextEditor::Listener* l) override;
    void removeListener(ITextEditor::Listener* l) override { listeners.remove(l); }

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    juce::TextEditor& editor;
    // A ListenerList copes with a listener that removes itself during a callback.
    juce::ListenerList<ITextEditor::Listener> listeners;
};

class Label : public ILabel {
public:
    explicit Label(juce::Label& label) : label(label) {}

    void setText(const std::string& text) override;
    void setVisible(bool visible) override { label.setVisible(visible); }

private:
    juce::Label& label;
};

class Url : public IUrl {
public:
    explicit Url(const juce::URL& url) : url(url) {}
    void launch() override { url.launchInDefaultBrowser(); }

private:
    // A copy, so the URL given to the constructor may be a temporary.
    juce::URL url;
};

// Hides its component at once; the presenter that owns it decides from then on.
class ShowableComponent : public IShowable {
public:
    explicit ShowableComponent(juce::Component& component);

    void setVisible(bool visible) override { component.setVisible(visible); }
    // Reports the component's own flag, which stays true while a parent is hidden.
    bool isVisible() const override { return component.isVisible(); }

private:
    juce::Component& component;
};

// Mouse presses and releases on one component (not its children).
class Clickable : public IClickable, private juce::MouseListener {
public:
    explicit Clickable(juce::Component& component);
    ~Clickable() override;

    void addListener(IClickable::Listener* l) override;
    void removeListener(IClickable::Listener* l) override { listeners.remove(l); }

private:
    void mouseDown(const juce::MouseEvent&) override;
    // JUCE sends the release to the component where the press began, so a hold can end with the
    // pointer outside its bounds.
    void mouseUp(const juce::MouseEvent&) override;
    juce::Component& component;
    juce::ListenerList<IClickable::Listener> listeners;
};

} // namespace halvox
