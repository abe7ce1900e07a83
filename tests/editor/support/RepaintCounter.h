#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <tuple>
#include <vector>

#include <ostream>

namespace juce {
// Test failures name the rectangle.
inline void PrintTo(const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce

namespace halvox::test {

// Counts the repaints a component asks for, without a window: JUCE hands every repaint of
// a visible, non-empty component to its cached image first, and a child's repaint reaches
// its parent as the child's area. Attach it to a component that is visible and has a size;
// the component owns it from then on.
class RepaintCounter : public juce::CachedComponentImage {
public:
    static RepaintCounter& attachTo(juce::Component& component)
    {
        auto* counter = new RepaintCounter(component);
        component.setCachedComponentImage(counter);
        counter->clear(); // attaching repaints once
        return *counter;
    }

    int count() const { return repaints; }
    // The areas asked for since the last clear, in the component's coordinates, each once.
    std::vector<juce::Rectangle<int>> areas() const
    {
        std::set<std::tuple<int, int, int, int>> unique;
        for (const auto& a : asked)
            unique.insert({a.getX(), a.getY(), a.getWidth(), a.getHeight()});
        std::vector<juce::Rectangle<int>> out;
        for (const auto& [x, y, w, h] : unique)
            out.emplace_back(x, y, w, h);
        return out;
    }
    void clear()
    {
        repaints = 0;
        asked.clear();
    }

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        asked.push_back(owner.getLocalBounds());
        return false; // nothing further: there is no peer to tell
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        ++repaints;
        asked.push_back(area);
        return false;
    }
    void releaseResources() override {}

private:
    explicit RepaintCounter(juce::Component& component) : owner(component) {}
    juce::Component& owner;
    int repaints = 0;
    std::vector<juce::Rectangle<int>> asked;
};

} // namespace halvox::test
