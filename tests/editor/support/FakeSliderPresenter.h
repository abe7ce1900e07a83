/*
 * Stands in for a slider's presenter and keeps what it was last told, so a test can read it back
 * from the public fields. It has no component and drops the callbacks it is given, so setting a
 * value triggers nothing.
 */
#pragma once

#include "editor/panel/ISliderPresenter.h"

#include <thread>

namespace halvox::test {

// Records what a presenter of the menus does to its control.
class FakeSliderPresenter : public ISliderPresenter {
public:
    void setEnabled(bool e) override
    {
        enabled = e;
        // Counts repeated calls with the same state too, which the flag alone would not show.
        ++enableCalls;
        lastThread = std::this_thread::get_id();
    }
    void setValue(double v) override { value = v; }
    double getValue() const override { return value; }
    void setHighlight(std::uint32_t) override {}
    void clearHighlight() override {}
    void setValueChangedCallback(std::function<void(double)>) override {}
    void setDragStartedCallback(std::function<void()>) override {}
    void setDragEndedCallback(std::function<void()>) override {}
    bool ownsComponent(const juce::Component*) const override { return false; }

    bool enabled = true;
    int enableCalls = 0;
    double value = 0.0;
    // Equals no running thread until the first setEnabled call.
    std::thread::id lastThread;
};

} // namespace halvox::test
