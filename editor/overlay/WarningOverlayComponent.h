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
    // The message of this build: composeMessage with its support web site and e-mail address.
    static const juce::String& getMessage();
    // Three paragraphs on the causes, and a fourth that names the web site and the e-mail
    // address given, left out when both are empty.
    static juce::String composeMessage(const juce::String& website, const juce::String& email);

private:
    std::vector<std::unique_ptr<IPresenter>> presenters;
};

} // namespace halvox
