#pragma once

#include "editor/kit/BoolValue.h"
#include "editor/kit/Markers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace halvox {

// An invisible area in the panel's top right corner that shows the plug-in's version while
// the mouse button is held down on it.
class VersionNumberComponent : public juce::Component {
public:
    // shown: false at the start; a press inverts it and the release inverts it back.
    explicit VersionNumberComponent(IBoolValue& shown);
    ~VersionNumberComponent() override;

    const juce::Label& getLabel() const { return label; }

    static constexpr const char* versionText = "2.1.0-rc.1";

private:
    juce::Label label;
    std::vector<std::unique_ptr<IPresenter>> presenters;
};

} // namespace halvox
