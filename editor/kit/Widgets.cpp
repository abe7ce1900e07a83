/*
 * Wraps JUCE components in the kit's own interfaces: constructors register with the component,
 * JUCE callbacks are passed on to the kit's listeners, and text goes in as UTF-8. The wrapped
 * component must outlive a wrapper that unregisters in its destructor.
 */
#include "editor/kit/Widgets.h"

namespace halvox {

Button::Button(juce::Button& b) : button(b) { button.addListener(this); }

Button::~Button() { button.removeListener(this); }

void Button::addListener(IButton::Listener* l)
{
    if (l != nullptr)
        listeners.insert(l);
}

void Button::buttonClicked(juce::Button*)
{
    // If listener A removes B during the click, the copy still holds B but the check skips it; a
    // listener added meanwhile waits for the next click.
    const auto copy = listeners;
    for (IButton::Listener* l : copy)
        if (listeners.count(l) != 0)
            l->buttonClicked(*this);
}

void Toggle::setToggleState(bool on)
{
    // Sends no notification, so showing a value does not come back as a click.
    if (button.getToggleState() != on)
        button.setToggleState(on, juce::dontSendNotification);
}

void TextButton::setText(const std::string& text) { button.setButtonText(juce::String::fromUTF8(text.c_str())); }

Timer::Timer() { startTimerHz(30); }

Timer::~Timer() { stopTimer(); }

void Timer::addListener(ITimer::Listener* l)
{
    if (l != nullptr)
        listeners.insert(l);
}

void Timer::timerCallback()
{
    const auto copy = listeners;
    for (ITimer::Listener* l : copy)
        if (listeners.count(l) != 0)
            l->timerTick();
}

TextEditor::TextEditor(juce::TextEditor& e) : editor(e) { editor.addListener(this); }

TextEditor::~TextEditor() { editor.removeListener(this); }

// The true argument lets text listeners hear of this change, unlike in Label::setText.
void TextEditor::setText(const std::string& text) { editor.setText(juce::String::fromUTF8(text.c_str()), true); }

void TextEditor::addListener(ITextEditor::Listener* l)
{
    if (l != nullptr)
        listeners.add(l);
}

void TextEditor::textEditorTextChanged(juce::TextEditor&)
{
    listeners.call([this](ITextEditor::Listener& l) { l.textChanged(*this); });
}

void Label::setText(const std::string& text)
{
    label.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
}

// Starts hidden until setVisible is called.
ShowableComponent::ShowableComponent(juce::Component& c) : component(c) { component.setVisible(false); }

// With false, events from nested child components are not delivered here.
Clickable::Clickable(juce::Component& c) : component(c) { component.addMouseListener(this, false); }

Clickable::~Clickable() { component.removeMouseListener(this); }

void Clickable::addListener(IClickable::Listener* l)
{
    if (l != nullptr)
        listeners.add(l);
}

void Clickable::mouseDown(const juce::MouseEvent&)
{
    listeners.call([](IClickable::Listener& l) { l.mousePressed(); });
}

void Clickable::mouseUp(const juce::MouseEvent&)
{
    listeners.call([](IClickable::Listener& l) { l.mouseReleased(); });
}

} // namespace halvox
