#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace halvox {

// One slider with its value box, as the window and the menus' presenters see it.
class ISliderPresenter {
public:
    virtual ~ISliderPresenter() = default;
    // Slider and value box together.
    virtual void setEnabled(bool enabled) = 0;
    // Shows v without calling any callback.
    virtual void setValue(double v) = 0;
    virtual double getValue() const = 0;
    // The host's highlight outline on the value box.
    virtual void setHighlight(std::uint32_t argb) = 0;
    virtual void clearHighlight() = 0;
    virtual void setValueChangedCallback(std::function<void(double)> callback) = 0;
    virtual void setDragStartedCallback(std::function<void()> callback) = 0;
    virtual void setDragEndedCallback(std::function<void()> callback) = 0;
    // True for the slider and for its value box.
    virtual bool ownsComponent(const juce::Component* component) const = 0;
};

} // namespace halvox
