#pragma once

#include "editor/panel/ISliderPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace halvox {

template <typename T>
class Highlightable;
namespace dynamic {
class SliderTextBox;
}

// The look of every value box of the panel.
juce::Colour sliderTextBoxColour();
juce::Font sliderTextBoxFont();
constexpr float sliderTextBoxFontHeight = 14.0f;

// Marks a presenter whose value box formats through the slider's own valueToString.
struct FormatThroughSlider {};

// One slider of class T with its value box. Every change that does not come from setValue
// reaches the owner inside a gesture: a drag as start, one value per movement, end; a
// typed value, a key, the mouse wheel or a double-click reset as start, value, end.
template <typename T, typename TextBox = Highlightable<dynamic::SliderTextBox>>
class SliderPresenter : public ISliderPresenter, private juce::Slider::Listener {
public:
    using Formatter = std::function<juce::String(double, int)>;

    // Sets the feedback flag while the presenter writes its own slider; cleared also when
    // the write throws.
    class FeedbackGuard {
    public:
        explicit FeedbackGuard(bool* flag) : flag(flag) { *flag = true; }
        virtual ~FeedbackGuard() { *flag = false; }
        FeedbackGuard(const FeedbackGuard&) = delete;
        FeedbackGuard& operator=(const FeedbackGuard&) = delete;

    private:
        bool* flag;
    };

    SliderPresenter(const juce::String& name, int decimals)
        : slider(name), textBox(slider, decimals, Formatter(), sliderTextBoxColour(), sliderTextBoxFont(),
                                sliderTextBoxFontHeight)
    {
        slider.addListener(this);
    }

    SliderPresenter(const juce::String& name, int decimals, FormatThroughSlider)
        : slider(name),
          textBox(slider, decimals, Formatter([this](double v, int d) { return slider.valueToString(v, d); }),
                  sliderTextBoxColour(), sliderTextBoxFont(), sliderTextBoxFontHeight)
    {
        slider.addListener(this);
    }

    ~SliderPresenter() override { slider.removeListener(this); }

    SliderPresenter(const SliderPresenter&) = delete;
    SliderPresenter& operator=(const SliderPresenter&) = delete;

    T& getSlider() { return slider; }
    TextBox& getTextBox() { return textBox; }
    bool isDragging() const { return dragging; }

    void setEnabled(bool enabled) override
    {
        // A switch automated during a drag disables the control; the host's gesture must
        // still end, and the mouse-up that JUCE reports later is then ignored.
        if (!enabled && dragging) {
            dragging = false;
            if (dragEnded)
                dragEnded();
        }
        slider.setEnabled(enabled);
        textBox.setEnabled(enabled);
    }

    void setValue(double v) override
    {
        FeedbackGuard guard(&feedback);
        slider.setValue(v, juce::sendNotificationSync);
    }

    double getValue() const override { return slider.getValue(); }
    void setHighlight(std::uint32_t argb) override { textBox.setHighlighted(true, juce::Colour(argb)); }
    void clearHighlight() override { textBox.setHighlighted(false, juce::Colour()); }
    void setValueChangedCallback(std::function<void(double)> c) override { valueChanged = std::move(c); }
    void setDragStartedCallback(std::function<void()> c) override { dragStarted = std::move(c); }
    void setDragEndedCallback(std::function<void()> c) override { dragEnded = std::move(c); }

    bool ownsComponent(const juce::Component* c) const override
    {
        return c != nullptr && (c == &slider || c == &textBox);
    }

private:
    void sliderValueChanged(juce::Slider* s) override
    {
        if (feedback || s != &slider)
            return;
        const bool inGesture = dragging;
        if (!inGesture && dragStarted)
            dragStarted();
        if (valueChanged)
            valueChanged(slider.getValue());
        if (!inGesture && dragEnded)
            dragEnded();
    }

    void sliderDragStarted(juce::Slider* s) override
    {
        if (s != &slider || dragging)
            return;
        dragging = true;
        if (dragStarted)
            dragStarted();
    }

    void sliderDragEnded(juce::Slider* s) override
    {
        if (s != &slider || !dragging)
            return;
        dragging = false;
        if (dragEnded)
            dragEnded();
    }

    T slider;
    TextBox textBox;
    std::function<void(double)> valueChanged;
    std::function<void()> dragStarted;
    std::function<void()> dragEnded;
    bool dragging = false;
    bool feedback = false;
};

} // namespace halvox
