#include "editor/menus/ClarityPresenter.h"

#include "support/AllocationCounter.h"
#include "support/EditorTestProcessor.h"
#include "support/FakeSliderPresenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace halvox;

TEST(ClarityPresenter, EnablesTheClarityControlOnlyForBinauralOutput)
{
    auto processor = test::makeEditorTestProcessor();
    auto& parameters = processor->getParameterSet();
    parameters.setOutputFormat(velk::OutputFormat(2), false);
    test::FakeSliderPresenter clarity;
    clarity.enabled = false;
    ClarityPresenter presenter(parameters, clarity);
    EXPECT_TRUE(clarity.enabled);
    for (int format : {6, 11, 27, 2, 9}) {
        parameters.setOutputFormat(velk::OutputFormat(format), true); // at once on the message thread
        EXPECT_EQ(clarity.enabled, format == 2) << format;
    }
}

// A host automating a structural parameter on its audio thread reaches the presenter
// there: it only raises a flag, without allocating, and the control changes on the
// message thread.
TEST(ClarityPresenter, ANotificationOffTheMessageThreadOnlyRaisesAFlag)
{
    auto processor = test::makeEditorTestProcessor();
    auto& parameters = processor->getParameterSet();
    parameters.setOutputFormat(velk::OutputFormat(6), false);
    test::FakeSliderPresenter clarity;
    ClarityPresenter presenter(parameters, clarity);
    ASSERT_FALSE(clarity.enabled);
    const int callsBefore = clarity.enableCalls;

    std::uint64_t allocations = 1;
    std::thread audio([&] {
        parameters.setOutputFormat(velk::OutputFormat(2), false);
        test::AllocationCounter counter;
        presenter.onReloadRequired();
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(clarity.enableCalls, callsBefore); // nothing touched on the other thread

    test::runMessageLoop();
    EXPECT_TRUE(clarity.enabled);
    EXPECT_EQ(clarity.lastThread, std::this_thread::get_id());

    // Through the parameter set as well.
    std::thread host([&] { parameters.setOutputFormat(velk::OutputFormat(9), true); });
    host.join();
    EXPECT_TRUE(clarity.enabled);
    presenter.applyPending();
    EXPECT_FALSE(clarity.enabled);
}

TEST(ClarityPresenter, LeavesTheParameterSetWhenDestroyed)
{
    auto processor = test::makeEditorTestProcessor();
    auto& parameters = processor->getParameterSet();
    test::FakeSliderPresenter clarity;
    {
        ClarityPresenter presenter(parameters, clarity);
    }
    const int calls = clarity.enableCalls;
    parameters.setOutputFormat(velk::OutputFormat(2), true);
    EXPECT_EQ(clarity.enableCalls, calls);
}

} // namespace
