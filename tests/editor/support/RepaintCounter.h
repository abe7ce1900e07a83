#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvox::test {

// Counts the repaints a component asks for, without a window: JUCE hands every repaint of
// a visible, non-empty component to its cached image first. Attach it to a component that
// is visible and has a size; the component owns it from then on.
class RepaintCounter : public juce::CachedComponentImage {
public:
    static RepaintCounter& attachTo(juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage(counter);
        counter->repaints = 0; // attaching repaints once
        return *counter;
    }

    int count() const { return repaints; }

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        return false; // nothing further: there is no peer to tell
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++repaints;
        return false;
    }
    void releaseResources() override {}

private:
    RepaintCounter() = default;
    int repaints = 0;
};

} // namespace halvox::test
