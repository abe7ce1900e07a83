#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvox::dynamic::internal {

// Draws only the button's text: white, Heebo Regular, centred left, with an ellipsis when
// it does not fit.
class TextOnlyTextButtonLookAndFeel : public juce::LookAndFeel_V4 {
public:
    TextOnlyTextButtonLookAndFeel();
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};

// A text button that owns its look-and-feel.
template <typename L>
class TextButton : public juce::TextButton {
public:
    TextButton() : lookAndFeel(std::make_unique<L>()) { setLookAndFeel(lookAndFeel.get()); }
    ~TextButton() override
    {
        setLookAndFeel(nullptr);
        lookAndFeel.reset();
    }

    TextButton(const TextButton&) = delete;
    TextButton& operator=(const TextButton&) = delete;

    L& getOwnLookAndFeel() { return *lookAndFeel; }

private:
    std::unique_ptr<L> lookAndFeel;
};

} // namespace halvox::dynamic::internal
