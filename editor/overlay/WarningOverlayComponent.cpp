#include "editor/overlay/WarningOverlayComponent.h"

#include "editor/kit/Factory.h"
#include "editor/kit/Widgets.h"
#include "editor/widgets/Fonts.h"

// HALVOX_SUPPORT_WEBSITE and HALVOX_SUPPORT_EMAIL are settings of the build, empty by default.

namespace halvox {

namespace {
// The text box lives in the panel's 960 x 444 coordinates; the panel's transform scales it.
const juce::Rectangle<int> textArea(330, 90, 300, 300);
constexpr float titleHeight = 14.0f;
constexpr float messageHeight = 10.0f;
// The title starts at the box's top edge, y 90, and is 14 high, so the rule at 118 leaves a gap
// below it.
constexpr float ruleY = 118.0f;
constexpr int maximumLines = 8;
} // namespace

WarningOverlayComponent::WarningOverlayComponent(IBoolValue& visible)
{
    setSize(960, 444);
    // Half of 960 x 444, which puts the top left corner at 0, 0.
    setCentrePosition(480, 222);
    Factory factory;
    std::unique_ptr<IPresenter> presenter;
    // The wrapper hides this component at once, so the overlay does not flash up before the value
    // is known.
    factory.createComponentVisibilityPresenter(presenter, std::make_unique<ShowableComponent>(*this), visible);
    presenters.push_back(std::move(presenter));
}

WarningOverlayComponent::~WarningOverlayComponent()
{
    // The presenter holds a reference to this component, so it is released before the base class
    // is torn down.
    presenters.clear();
}

const juce::String& WarningOverlayComponent::getTitle()
{
    static const juce::String title("Something went wrong");
    return title;
}

juce::String WarningOverlayComponent::composeMessage(const juce::String& website, const juce::String& email)
{
    juce::String message = juce::String::fromUTF8(
        "An error has occurred. The output of this plugin was muted as a result. One of two things could have "
        "caused this:\n\n"
        "1. A sample rate other than the supported 24000, 44100, 48000, 88200, 96000, 176400 or 192000 Hz was used "
        "in the context of this plugin. Please consider using one of the supported sample rates to solve this "
        "problem.\n\n"
        "2. The plugin is missing some crucial files. Likely, a corrupt installation is the reason for this. "
        "Please reinstall the plugin with the official installer to solve this problem.");
    // Only an address the build was given: none made up that no user could reach.
    if (website.isEmpty() && email.isEmpty())
        return message;
    message << "\n\nIf this tip did not help or you have further questions, you can ";
    if (website.isNotEmpty())
        message << "find more information on our website at " << website;
    if (website.isNotEmpty() && email.isNotEmpty())
        message << " or ";
    if (email.isNotEmpty())
        message << "reach our support team by e-mail at " << email;
    return message << ".";
}

const juce::String& WarningOverlayComponent::getMessage()
{
    static const juce::String message = composeMessage(juce::String::fromUTF8(HALVOX_SUPPORT_WEBSITE),
                                                       juce::String::fromUTF8(HALVOX_SUPPORT_EMAIL));
    return message;
}

void WarningOverlayComponent::paint(juce::Graphics& g)
{
    // An alpha of 217 out of 255 is about 85 % opaque, so the panel still shows faintly through.
    g.fillAll(juce::Colour(static_cast<juce::uint8>(16), 16, 18, static_cast<juce::uint8>(217)));

    g.setColour(juce::Colours::white);
    g.setFont(getHeeboLightFont().withHeight(titleHeight));
    g.drawFittedText(getTitle(), textArea, juce::Justification::centredTop, maximumLines, 0.0f);
    g.drawLine(static_cast<float>(textArea.getX()), ruleY, static_cast<float>(textArea.getRight()), ruleY);

    g.setFont(getHeeboLightFont().withHeight(messageHeight));
    // Uses the same box as the title but is centred vertically, around y 240. The final 0 selects
    // JUCE's default limit for squeezing text sideways.
    g.drawFittedText(getMessage(), textArea, juce::Justification::centred, maximumLines, 0.0f);
}

} // namespace halvox
