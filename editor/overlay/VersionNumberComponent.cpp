/*
 * Sets up a fixed area with a hidden version label and two presenters that share one boolean. The
 * hold presenter changes the value on mouse presses and releases, and the visibility presenter
 * shows or hides the label to match it.
 */
#include "editor/overlay/VersionNumberComponent.h"

#include "editor/kit/Factory.h"
#include "editor/kit/Widgets.h"
#include "editor/widgets/Fonts.h"

namespace halvox {

VersionNumberComponent::VersionNumberComponent(IBoolValue& shown)
{
    setSize(149, 61);
    setTopLeftPosition(810, 10);

    label.setBounds(0, 50, 149, 15);
    label.setText(versionText, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, juce::Colour(211, 211, 211));
    label.setFont(getHeeboLightFont());
    label.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(label);

    Factory factory;
    std::unique_ptr<IPresenter> visibility;
    factory.createComponentVisibilityPresenter(visibility, std::make_unique<ShowableComponent>(label), shown);
    presenters.push_back(std::move(visibility));
    std::unique_ptr<IPresenter> hold;
    // Listens on the whole component, because the label is hidden when the press comes.
    factory.createMouseHoldPresenter(hold, std::make_unique<Clickable>(*this), shown);
    presenters.push_back(std::move(hold));
}

VersionNumberComponent::~VersionNumberComponent()
{
    // The presenters' wrappers refer to the label and to this component, so they go while both are
    // still intact.
    presenters.clear();
}

} // namespace halvox
