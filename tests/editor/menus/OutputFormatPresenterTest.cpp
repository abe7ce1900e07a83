/*
 * Checks the presenter that ties the output format menu to the processor's parameters, its channel
 * layout and the LFE control. A choice in the menu goes into the parameter set, while a state load
 * or layout change on the processor travels the other way and updates the menu. When that happens
 * on a host thread, the menu must stay as it was until the message loop runs. The fixture owns the
 * processor, the combo and the fake control, and each test creates its presenter locally, so the
 * presenter is destroyed before the objects it refers to.
 */
#include "editor/menus/OutputFormatPresenter.h"
#include "plugin/HostType.h"

#include "support/EditorTestProcessor.h"
#include "support/FakeSliderPresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace halvox;

int storedFormat(velk::IParameterSet& parameters)
{
    // The stored format is read from a fresh snapshot, so the result shows what the parameter set
    // holds and not what the menu displays.
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    parameters.createReloadParameterSet(snapshot);
    return snapshot->getOutputFormat().getFormat();
}

// Channels a format needs, read off its menu text: "(16CH)", "7.1.4" = 7 + 1 + 4, "LRCS"
// and "Quad" have four.
int channelsFromName(const juce::String& name)
{
    // Text after the last bracket is, for example, "16CH)", and getIntValue() stops at the first
    // character that isn't a digit, which leaves 16.
    if (name.contains("CH)"))
        return name.fromLastOccurrenceOf("(", false, false).getIntValue();
    // These names hold no digits, so the sum below would give 0 and they would be expected to be
    // enabled with too few outputs.
    if (name == "LRCS" || name == "Quad")
        return 4;
    int sum = 0;
    // Cutting at the first space drops a suffix: "5.1 ITU" becomes "5.1", which gives 5 + 1 = 6. A
    // name without a space is kept whole.
    for (const auto& part : juce::StringArray::fromTokens(name.upToFirstOccurrenceOf(" ", false, false), ".", ""))
        sum += part.getIntValue();
    return sum;
}

struct CountingReloads : velk::IParameterSet::ReloadListener {
    void onReloadRequired() override { ++count; }
    // Atomic because a state load on a host thread can raise it while the test reads it from its
    // own thread.
    std::atomic<int> count{0};
};

class OutputFormatPresenterTest : public ::testing::Test {
protected:
    // The synchronous notification means the presenter has already handled the choice when this
    // returns, so tests can check the result on the next line.
    void select(int id) { combo.setSelectedId(id, juce::sendNotificationSync); }
    int shown() const { return combo.getSelectedId(); }

    std::unique_ptr<HalvoxAudioProcessor> processor = test::makeEditorTestProcessor();
    juce::ComboBox combo;
    test::FakeSliderPresenter lfe;
};

TEST_F(OutputFormatPresenterTest, EnablesTheFormatsTheHostHasChannelsFor)
{
    korvo::OutputFormatPresenter presenter(combo, lfe, *processor, processor->getParameterSet());
    for (int outputs : {2, 9, 16}) {
        ASSERT_TRUE(test::setOutputChannels(*processor, outputs));
        ASSERT_EQ(processor->getTotalNumOutputChannels(), outputs);
        std::set<int> enabled, expected;
        for (int i = 0; i < combo.getNumItems(); ++i) {
            const int id = combo.getItemId(i);
            if (combo.isItemEnabled(id))
                enabled.insert(id);
            // With 9 outputs, for example, "7.1" needs 8 and is expected, while "7.1.2" needs 10
            // and is not.
            if (channelsFromName(combo.getItemText(i)) <= outputs)
                expected.insert(id);
        }
        EXPECT_EQ(enabled, expected) << outputs << " outputs";
        if (outputs == 2) {
            // The fixed sets for 2 and 16 outputs guard the helper as well, since a wrong channel
            // count there could otherwise agree with a wrong menu.
            EXPECT_EQ(enabled, (std::set<int>{2, 11}));
        }
        if (outputs == 16) {
            EXPECT_EQ(enabled.size(), 38u);
        }
    }
}

TEST_F(OutputFormatPresenterTest, ChoosingAFormatWritesItAndEnablesTheLfeControlForLfeFormats)
{
    korvo::OutputFormatPresenter presenter(combo, lfe, *processor, processor->getParameterSet());
    struct Case {
        int id;
        bool lfe;
    };
    // The formats expected to enable the control have an LFE channel, such as 40, "7.1.4". Those
    // with 0 in that place, such as 38, "7.0.4", must disable it, as must the binaural and
    // ambisonic ones.
    for (const Case c : {Case{27, true}, Case{40, true}, Case{46, true}, Case{2, false}, Case{6, false},
                         Case{38, false}, Case{63, false}}) {
        select(c.id);
        EXPECT_EQ(storedFormat(processor->getParameterSet()), c.id);
        EXPECT_EQ(lfe.enabled, c.lfe) << c.id;
    }
}

TEST_F(OutputFormatPresenterTest, LogicGetsItsVariantAndTheMenuShowsTheGenericFormatAfterAStateLoad)
{
    // Declared before the presenter, so the host type is in force from the presenter's creation
    // until after its destruction.
    ScopedPluginHostType logic(juce::PluginHostType::AppleLogic);
    korvo::OutputFormatPresenter presenter(combo, lfe, *processor, processor->getParameterSet());
    select(27); // "5.1 ITU"
    EXPECT_EQ(combo.getText(), "5.1 ITU");
    // The stored id differs from the chosen one: the menu has no entry 49, so after a load the
    // presenter has to map it back to 27 to show it.
    EXPECT_EQ(storedFormat(processor->getParameterSet()), 49);
    EXPECT_TRUE(lfe.enabled);

    juce::MemoryBlock state;
    processor->getStateInformation(state);
    // Moves both the menu and the parameter away from the saved state, so the checks that follow
    // can pass only through the load.
    select(2);
    processor->setStateInformation(state.getData(), int(state.getSize()));
    EXPECT_EQ(storedFormat(processor->getParameterSet()), 49);
    EXPECT_EQ(shown(), 27);
    EXPECT_TRUE(lfe.enabled);
}

TEST_F(OutputFormatPresenterTest, AStateLoadOnAHostThreadReachesTheMenuThroughTheMessageLoop)
{
    auto other = test::makeEditorTestProcessor();
    // The state comes from a second processor, so format 6 can reach this menu only through the
    // load.
    other->getParameterSet().setOutputFormat(velk::OutputFormat(6), false);
    juce::MemoryBlock state;
    other->getStateInformation(state);

    korvo::OutputFormatPresenter presenter(combo, lfe, *processor, processor->getParameterSet());
    select(2);
    ASSERT_EQ(storedFormat(processor->getParameterSet()), 2);
    CountingReloads reloads;
    processor->getParameterSet().addReloadListener(&reloads);

    std::thread host([&] { processor->setStateInformation(state.getData(), int(state.getSize())); });
    host.join();
    EXPECT_EQ(shown(), 2); // not yet: the combo changes on the message thread only
    // Taken after the load but before the loop runs, so a reload caused by the menu writing the
    // format back would push the count above it.
    const int reloadsOfTheLoad = reloads.count.load();
    test::runMessageLoop();
    EXPECT_EQ(shown(), 6);
    // Showing the format writes nothing back.
    EXPECT_EQ(reloads.count.load(), reloadsOfTheLoad);
    EXPECT_EQ(storedFormat(processor->getParameterSet()), 6);
    // The counter is a local, so it has to leave the parameter set before it goes out of scope;
    // the processor lives on in the fixture.
    processor->getParameterSet().removeReloadListener(&reloads);
}

TEST_F(OutputFormatPresenterTest, ALayoutChangeOnAHostThreadUpdatesTheEnabling)
{
    korvo::OutputFormatPresenter presenter(combo, lfe, *processor, processor->getParameterSet());
    // Format 6 needs 16 channels and format 11 needs two, so dropping to two outputs must disable
    // the first and keep the second.
    ASSERT_TRUE(combo.isItemEnabled(6));
    std::thread host([&] { test::setOutputChannels(*processor, 2); });
    host.join();
    EXPECT_TRUE(combo.isItemEnabled(6));
    test::runMessageLoop();
    EXPECT_FALSE(combo.isItemEnabled(6));
    EXPECT_TRUE(combo.isItemEnabled(11));
}

TEST_F(OutputFormatPresenterTest, LeavesTheProcessorAndTheComboWhenDestroyed)
{
    {
        korvo::OutputFormatPresenter presenter(combo, lfe, *processor, processor->getParameterSet());
    }
    const int before = storedFormat(processor->getParameterSet());
    // The notification is sent although the presenter is gone, so a listener left on the combo
    // would be called here.
    combo.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(storedFormat(processor->getParameterSet()), before);
    test::setOutputChannels(*processor, 9); // no listener left to call
    test::runMessageLoop(20);
}

} // namespace
