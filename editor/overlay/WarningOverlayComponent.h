#pragma once

#include "editor/kit/BoolValue.h"
#include "editor/kit/Markers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace halvox {

// Covers the whole panel with a dimmed layer and tells the user why the plug-in is silent
// while its engine could not be prepared. Shown exactly while the given value is true.
class WarningOverlayComponent : public juce::Component {
public:
    explicit WarningOverlayComponent(IBoolValue& visible);
    ~WarningOverlayComponent() override;

    void paint(juce::Graphics& g) override;

    static const juce::String& getTitle();
    // Four paragraphs; the last names the support web site and e-mail address of the build.
    static const juce::String& getMessage();

private:
    std::vector<std::unique_ptr<IPresenter>> presenters;
};

} // namespace halvox
