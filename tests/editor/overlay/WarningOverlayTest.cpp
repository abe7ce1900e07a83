#include "editor/overlay/VersionNumberComponent.h"
#include "editor/overlay/WarningOverlayComponent.h"

#include "data/IrFile.h"

#include "editor/kit/Factory.h"
#include "editor/kit/OverlaysVisibilityStateBundle.h"

#include "support/MessageLoop.h"
#include "support/PictureFile.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace halvox;

// Where and on which thread the overlay's visibility changed.
struct VisibilityLog : juce::ComponentListener {
    void componentVisibilityChanged(juce::Component& c) override
    {
        changes.push_back(c.isVisible());
        // Stays true once a single change came from another thread, so one check at the end covers
        // the whole run.
        offMessageThread = offMessageThread || !juce::MessageManager::existsAndIsCurrentThread();
    }
    std::vector<bool> changes;
    bool offMessageThread = false;
};

// The panel's wiring of the overlay to a processor's engine-ready flag.
class Overlay : public testing::Test {
protected:
    // GoogleTest calls SetUp after the fixture's members are constructed and TearDown before they
    // are destroyed, so the processor exists during both calls.
    void SetUp() override { test::removeHeadRotationSegment(); }
    void TearDown() override { test::removeHeadRotationSegment(); }

    test::DataFolder data; // 48 kHz only
    test::SwitchableProcessorFactory::Controls controls;
    // Takes the data folder's path and the controls, so both must be declared above it.
    test::TestProcessor processor{0, data.temp.str(), controls};
    OverlaysVisibilityStateBundle bundle;
    WarningOverlayComponent overlay{bundle.getWarningVisible()};
    // Declared last because it connects the bundle to the processor; members are destroyed in
    // reverse order, so it goes before either of them. The lambda is needed because the factory
    // fills a variable passed to it.
    std::unique_ptr<ISynchronizer> synchronizer = [this] {
        std::unique_ptr<ISynchronizer> s;
        Factory().createWarningOverlayVisibilitySynchronizer(s, bundle.getWarningVisible(), processor.getEngineReady(),
                                                             bundle.getWarningSuppressed());
        return s;
    }();
};

TEST_F(Overlay, CoversThePanelWhileTheEngineIsNotPrepared)
{
    EXPECT_EQ(overlay.getBounds(), juce::Rectangle<int>(0, 0, 960, 444));
    EXPECT_TRUE(overlay.isVisible()) << "never prepared";

    struct Step {
        double rate;
        bool shown;
    };
    // 22050 is not a supported rate. 44100 is one, but the data folder holds 48 kHz only, so the
    // engine cannot become ready there either. The second 48000 proves that the overlay goes away
    // again after a failure.
    for (const Step s : {Step{48000, false}, Step{22050, true}, Step{48000, false}, Step{44100, true}}) {
        processor.prepareToPlay(s.rate, 480);
        EXPECT_EQ(overlay.isVisible(), s.shown) << s.rate;
    }
    processor.releaseResources();
}

TEST_F(Overlay, FollowsAPrepareOnAHostThreadOnlyOnTheMessageThread)
{
    VisibilityLog log;
    overlay.addComponentListener(&log);
    struct Step {
        double rate;
        bool shown;
    };
    for (const Step s : {Step{48000, false}, Step{22050, true}}) {
        std::thread host([&] { processor.prepareToPlay(s.rate, 480); });
        host.join();
        // The steps alternate, so the state before a step is the opposite of the one it leads to.
        EXPECT_EQ(overlay.isVisible(), !s.shown) << s.rate << ": unchanged until the message loop runs";
        EXPECT_TRUE(test::runMessageLoopUntil([&] { return overlay.isVisible() == s.shown; })) << s.rate;
    }
    // Exactly two entries: a repeated or passing change of visibility would show up here.
    EXPECT_EQ(log.changes, (std::vector<bool>{false, true}));
    EXPECT_FALSE(log.offMessageThread);
    // The log is local to the test while the overlay belongs to the fixture and lives longer, so
    // it must be unregistered here.
    overlay.removeComponentListener(&log);
    processor.releaseResources();
}

juce::StringArray paragraphsOf(const juce::String& message)
{
    juce::StringArray lines;
    lines.addTokens(message, "\n", "");
    return lines;
}

const char* const causes[] = {
    "An error has occurred. The output of this plugin was muted as a result. One of two things could have caused "
    "this:",
    "1. A sample rate other than the supported 24000, 44100, 48000, 88200, 96000, 176400 or 192000 Hz was used in "
    "the context of this plugin. Please consider using one of the supported sample rates to solve this problem.",
    "2. The plugin is missing some crucial files. Likely, a corrupt installation is the reason for this. Please "
    "reinstall the plugin with the official installer to solve this problem.",
};

// A build without support addresses (the default) sends nobody to a made-up one; a build
// given them names exactly those.
TEST(WarningOverlay, NamesOnlyTheSupportAddressesTheBuildWasGiven)
{
    EXPECT_EQ(WarningOverlayComponent::getTitle(), "Something went wrong");
    struct Case {
        const char* website;
        const char* email;
        const char* help; // the fourth paragraph, or none
    };
    const Case cases[] = {
        {"", "", nullptr},
        {"https://halvox.test/help", "help@halvox.test",
         "If this tip did not help or you have further questions, you can find more information on our website at "
         "https://halvox.test/help or reach our support team by e-mail at help@halvox.test."},
        {"https://halvox.test/help", "",
         "If this tip did not help or you have further questions, you can find more information on our website at "
         "https://halvox.test/help."},
        {"", "help@halvox.test",
         "If this tip did not help or you have further questions, you can reach our support team by e-mail at "
         "help@halvox.test."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.website) + " / " + c.email);
        const juce::StringArray paragraphs = paragraphsOf(WarningOverlayComponent::composeMessage(c.website, c.email));
        ASSERT_EQ(paragraphs.size(), c.help ? 7 : 5) << "paragraphs with one empty line between each two";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(paragraphs[2 * i], causes[i]);
        for (int i = 1; i < paragraphs.size(); i += 2)
            EXPECT_TRUE(paragraphs[i].isEmpty());
        if (c.help)
            EXPECT_EQ(paragraphs[6], c.help);
    }
    EXPECT_EQ(WarningOverlayComponent::getMessage(),
              WarningOverlayComponent::composeMessage(HALVOX_SUPPORT_WEBSITE, HALVOX_SUPPORT_EMAIL));
}

// The rates the notice names are the ones the data files serve, no more and no fewer.
TEST(WarningOverlay, ListsExactlyTheSampleRatesThePlugInRunsAt)
{
    const juce::String cause = paragraphsOf(WarningOverlayComponent::getMessage())[2];
    const juce::String list = cause.fromFirstOccurrenceOf("supported ", false, false).upToFirstOccurrenceOf(" Hz", false, false);
    juce::StringArray words;
    words.addTokens(list.replace(" or ", ", "), ",", "");
    std::vector<double> listed;
    for (const auto& word : words) {
        ASSERT_TRUE(word.trim().containsOnly("0123456789") && word.trim().isNotEmpty()) << word;
        listed.push_back(word.trim().getDoubleValue());
    }
    EXPECT_EQ(listed, velk::IrFileFactory::supportedSampleRates()) << list;
    EXPECT_FALSE(cause.contains("Hz.")) << cause;
}

TEST(WarningOverlay, ShownExactlyWhileItsValueIsTrue)
{
    BoolValue visible;
    WarningOverlayComponent overlay(visible);
    EXPECT_FALSE(overlay.isVisible());
    visible.set(true);
    EXPECT_TRUE(overlay.isVisible());
    visible.set(false);
    EXPECT_FALSE(overlay.isVisible());
}

TEST(VersionNumber, SitsInTheTopRightCornerWithItsLabelHidden)
{
    BoolValue shown;
    VersionNumberComponent version(shown);
    // 810 + 149 = 959, one pixel short of the 960 pixel wide panel.
    EXPECT_EQ(version.getBounds(), juce::Rectangle<int>(810, 10, 149, 61));
    const juce::Label& label = version.getLabel();
    EXPECT_EQ(label.getText(), "2.1.0-rc.1");
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 50, 149, 15));
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(211, 211, 211));
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE(label.isVisible());
    shown.set(true);
    EXPECT_TRUE(label.isVisible());
}

// The overlay over the panel, with the version label as a press shows it underneath.
TEST(WarningOverlay, Picture)
{
    juce::Component panel;
    panel.setSize(960, 444);
    BoolValue visible, held;
    WarningOverlayComponent overlay(visible);
    VersionNumberComponent version(held);
    panel.addAndMakeVisible(version);
    // Added after the version label, so it is painted over it, and without being made visible,
    // which is left to its value.
    panel.addChildComponent(overlay);
    visible.set(true);
    held.set(true);
    EXPECT_TRUE(test::writePicture(test::paintOnPanel(panel, 2.0f), "overlay.png"));
}

} // namespace
