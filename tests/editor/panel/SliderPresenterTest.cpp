/*
 * Drives a SliderPresenter through its knob and its value box and checks which callbacks come out,
 * and in what order. The rule behind most tests is that a user's edit arrives as one start, its
 * values and one end, while setValue from code stays silent. Logged wires the three callbacks to a
 * list of strings, and take() hands that list over and empties it, so each step is compared on its
 * own. The last tests cover highlighting, component ownership and value wording.
 */
#include "editor/panel/SliderPresenter.h"
#include "editor/widgets/Highlightable.h"
#include "editor/widgets/LinearSliders.h"
#include "editor/widgets/RotarySliders.h"
#include "editor/widgets/SliderTextBox.h"

#include "support/MouseDrags.h"
#include "support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace halvox;

// A presenter of a wall knob whose callbacks write into a log.
struct Logged {
    // The callbacks capture this, so a Logged must not be copied or moved after construction. The
    // alt modifier given with the return value makes a single alt-click reset the knob to 11, just
    // as a double-click does.
    Logged()
    {
        presenter.getSlider().setRange(0, 30, 0);
        presenter.getSlider().setDoubleClickReturnValue(true, 11, juce::ModifierKeys::altModifier);
        presenter.getSlider().setBounds(0, 0, 36, 36);
        presenter.getTextBox().setBounds(0, 36, 36, 18);
        presenter.setValueChangedCallback([this](double v) { log.push_back("value " + juce::String(v, 2).toStdString()); });
        presenter.setDragStartedCallback([this] { log.push_back("start"); });
        presenter.setDragEndedCallback([this] { log.push_back("end"); });
    }
    std::vector<std::string> take()
    {
        auto out = std::move(log);
        // A moved-from vector is valid but its content is unspecified, so it is cleared explicitly
        // before the next step logs into it.
        log.clear();
        return out;
    }

    SliderPresenter<RotarySliderSmall> presenter{"left slider", 1};
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(SliderPresenter, SetValueShowsTheValueAndCallsNothing)
{
    Logged l;
    l.presenter.setValue(12.5);
    EXPECT_TRUE(l.take().empty());
    EXPECT_EQ(l.presenter.getValue(), 12.5);
    EXPECT_EQ(l.presenter.getTextBox().getLabel().getText(), "12.5");
}

TEST(SliderPresenter, ATypedValueIsOneStartChangeEnd)
{
    Logged l;
    // The synchronous notification stands for the user committing the text: the callbacks have run
    // by the time setText returns, so no message loop is needed.
    l.presenter.getTextBox().getLabel().setText("4.25", juce::sendNotificationSync);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(l.take(), (Log{"start", "value 4.25", "end"}));
    l.presenter.getTextBox().getLabel().setText("99", juce::sendNotificationSync); // held at the range's end
    EXPECT_EQ(l.take(), (Log{"start", "value 30.00", "end"}));
}

TEST(SliderPresenter, ADragIsOneGestureWithAValuePerMovement)
{
    Logged l;
    auto& knob = l.presenter.getSlider();
    knob.mouseDown(test::mouseEvent(knob, {18, 30}, test::leftButton, {18, 30}));
    // The pointer moves up from y = 30 to 12 in three steps, with the press position kept at 30
    // throughout.
    for (float y : {26.0f, 20.0f, 12.0f})
        knob.mouseDrag(test::mouseEvent(knob, {18, y}, test::leftButton, {18, 30}, 1, true));
    EXPECT_TRUE(l.presenter.isDragging());
    knob.mouseUp(test::mouseEvent(knob, {18, 12}, {}, {18, 30}, 1, true));
    const auto log = l.take();
    // Asks for a start, an end and at least two values between them, without fixing how many
    // movements change the value. It also protects the front and back calls below.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "start");
    EXPECT_EQ(log.back(), "end");
    for (std::size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i].rfind("value ", 0), 0u) << log[i];
    EXPECT_FALSE(l.presenter.isDragging());
}

TEST(SliderPresenter, AltClickAndDoubleClickResetAsOneSequence)
{
    Logged l;
    // Moves the knob away from 11 first, so that the reset is a real change and yields a value
    // entry. The call itself logs nothing.
    l.presenter.setValue(20);
    auto& knob = l.presenter.getSlider();
    knob.mouseDown(test::mouseEvent(knob, {18, 18}, test::leftButtonWithAlt, {18, 18}));
    knob.mouseUp(test::mouseEvent(knob, {18, 18}, {}, {18, 18}));
    EXPECT_EQ(l.take(), (Log{"start", "value 11.00", "end"}));
    l.presenter.setValue(20);
    knob.mouseDoubleClick(test::mouseEvent(knob, {18, 18}, test::leftButton, {18, 18}, 2));
    EXPECT_EQ(l.take(), (Log{"start", "value 11.00", "end"}));
}

TEST(SliderPresenter, DisablingDuringADragEndsItOnce)
{
    Logged l;
    auto& knob = l.presenter.getSlider();
    knob.mouseDown(test::mouseEvent(knob, {18, 30}, test::leftButton, {18, 30}));
    knob.mouseDrag(test::mouseEvent(knob, {18, 20}, test::leftButton, {18, 30}, 1, true));
    // Throws away the start and the values of the drag so far, so that what follows shows only the
    // effect of disabling.
    l.take();
    l.presenter.setEnabled(false);
    EXPECT_EQ(l.take(), (Log{"end"}));
    EXPECT_FALSE(knob.isEnabled());
    EXPECT_FALSE(l.presenter.getTextBox().isEnabled());
    // The late release must not send a second end, or starts and ends would no longer pair up.
    knob.mouseUp(test::mouseEvent(knob, {18, 20}, {}, {18, 30}, 1, true));
    EXPECT_TRUE(l.take().empty());
    l.presenter.setEnabled(false); // not dragging: nothing to end
    EXPECT_TRUE(l.take().empty());
}

TEST(SliderPresenter, TheFeedbackFlagIsClearedWhenAWriteThrows)
{
    // Declared before the presenter, so the listener outlives the slider that keeps a pointer to
    // it.
    struct Throwing : juce::Slider::Listener {
        void sliderValueChanged(juce::Slider*) override
        {
            if (armed)
                throw std::runtime_error("listener failed");
        }
        bool armed = true;
    } throwing;
    Logged l;
    l.presenter.getSlider().addListener(&throwing);
    // The slider tells its own listeners about a write from code, so the exception passes out
    // through setValue in the middle of that write.
    EXPECT_THROW(l.presenter.setValue(7), std::runtime_error);
    throwing.armed = false;
    // Typing proves that the presenter listens again. With the flag still set, the edit would
    // count as the presenter's own write and log nothing.
    l.presenter.getTextBox().getLabel().setText("3", juce::sendNotificationSync);
    EXPECT_EQ(l.take(), (Log{"start", "value 3.00", "end"}));
    l.presenter.getSlider().removeListener(&throwing);
}

TEST(SliderPresenter, HighlightsItsValueBoxAndOwnsSliderAndBox)
{
    Logged l;
    auto& box = l.presenter.getTextBox();
    // JUCE drops repaint requests of an invisible component, so the box has to be visible, and
    // made so before counting starts.
    box.setVisible(true);
    auto& repaints = test::RepaintCounter::attachTo(box);
    l.presenter.clearHighlight();
    EXPECT_EQ(repaints.count(), 0);
    l.presenter.setHighlight(0xffff8000u);
    l.presenter.setHighlight(0xffff8000u);
    // Clearing a box without highlight and setting the same colour twice cost no repaint; only
    // real changes count, so the total goes 0, 1, 2.
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_TRUE(box.isHighlighted());
    EXPECT_EQ(box.getHighlightColour(), juce::Colour(0xffff8000u));
    l.presenter.clearHighlight();
    EXPECT_FALSE(box.isHighlighted());
    EXPECT_EQ(repaints.count(), 2);

    EXPECT_TRUE(l.presenter.ownsComponent(&l.presenter.getSlider()));
    EXPECT_TRUE(l.presenter.ownsComponent(&box));
    // Ownership means being exactly the slider or the box. The label inside the box does not
    // count, so a caller that has the label must go to its parent first.
    EXPECT_FALSE(l.presenter.ownsComponent(&box.getLabel()));
    EXPECT_FALSE(l.presenter.ownsComponent(nullptr));
}

TEST(SliderPresenter, TheLfeBoxWordsItsValueThroughTheKnob)
{
    // With FormatThroughSlider the text comes from the knob, which words its minimum of -96 as
    // "-inf". The master gain presenter below lacks it and shows the plain number with one
    // decimal, "-96.0".
    SliderPresenter<RotarySliderSmallGain> lfe("lfe gain", 1, FormatThroughSlider{});
    lfe.setValue(-96);
    EXPECT_EQ(lfe.getTextBox().getLabel().getText(), "-inf");
    lfe.setValue(-12.25);
    // -12.25 is a tie at one decimal, so the expected text is made by juce::String itself rather
    // than assuming a rounding direction.
    EXPECT_EQ(lfe.getTextBox().getLabel().getText(), juce::String(-12.25, 1));
    SliderPresenter<RotarySliderGain> gain("master gain", 1);
    gain.setValue(-96);
    EXPECT_EQ(gain.getTextBox().getLabel().getText(), "-96.0");
}

} // namespace
