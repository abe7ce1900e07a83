/*
 * Pins down the parameter store: its defaults, the many interfaces that share its values, and when
 * it asks for a reload. A setter stores its value and takes a notify flag; listeners are called
 * only when a structural value really changes and the flag is set. Reload settings are read
 * through a snapshot, an independent copy that also combines switches with the room type. Further
 * tests cover listener registration, including from a second thread, and a small copyable set that
 * holds the clarity amount.
 */
#include "parameters/ParameterSet.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace halvox::velk;
using PhaseResponseType = hpc::CompensationFilters::PhaseResponseType;

namespace {
// The count is atomic because, in the threaded test, a listener registered by one thread can be
// called while another thread changes the set.
struct ReloadCounter : IParameterSet::ReloadListener {
    std::atomic<int> calls{0};
    void onReloadRequired() override { ++calls; }
};

// The caller owns the returned snapshot, which stays as it was when later changes are made to the
// set.
std::unique_ptr<IParameterSet::IReloadParameterSet> snapshot(const IParameterSet& p)
{
    std::unique_ptr<IParameterSet::IReloadParameterSet> s;
    p.createReloadParameterSet(s);
    return s;
}

// Pairs a setter call with its expected effect, where structural means that a notified change must
// ask for a reload. The name only labels failures.
struct Setter {
    const char* name;
    std::function<void(IParameterSet&, bool notify)> change; // sets a value other than the default
    bool structural;
};

// The table is built on first use and then shared. Phase-response type is marked as not structural
// although the snapshot carries it, so changing it must not trigger a reload. The dry/wet entry
// needs its cast because the hpc interface has a setter with the same name.
const std::vector<Setter>& setters()
{
    static const std::vector<Setter> all = {
        {"reverb switch", [](IParameterSet& p, bool n) { p.setReverbEnabled(false, n); }, true},
        {"reflections switch", [](IParameterSet& p, bool n) { p.setReflectionsEnabled(false, n); }, true},
        {"real-time auralization", [](IParameterSet& p, bool n) { p.setRealtimeAuralization(true, n); }, true},
        {"performance mode", [](IParameterSet& p, bool n) { p.setPerformanceMode(true, n); }, true},
        {"room type", [](IParameterSet& p, bool n) { p.setRoomType(VirtualAcoustics::Cathedral, n); }, true},
        {"output format", [](IParameterSet& p, bool n) { p.setOutputFormat(OutputFormat(27), n); }, true},
        {"hpc selection", [](IParameterSet& p, bool n) { p.setSelection(3, n); }, true},
        {"phase-response type", [](IParameterSet& p, bool n) { p.setPhaseResponseType(PhaseResponseType::Linear, n); },
         false},
        {"azimuth", [](IParameterSet& p, bool n) { p.setAzimuth(45.0f, n); }, false},
        {"elevation", [](IParameterSet& p, bool n) { p.setElevation(10.0f, n); }, false},
        {"distance", [](IParameterSet& p, bool n) { p.setDistance(5.0f, n); }, false},
        {"lfe gain", [](IParameterSet& p, bool n) { p.setLfeGain(-6.0f, n); }, false},
        {"bypass", [](IParameterSet& p, bool n) { p.setBypass(true, n); }, false},
        {"bass boost", [](IParameterSet& p, bool n) { p.setBassBoostEnabled(true, n); }, false},
        {"stereo width", [](IParameterSet& p, bool n) { p.setStereoWidth(90.0f, n); }, false},
        {"master gain", [](IParameterSet& p, bool n) { p.setMasterGain(-3.0f, n); }, false},
        {"room size", [](IParameterSet& p, bool n) { p.setRoomSize(60.0f, n); }, false},
        {"reverb gain", [](IParameterSet& p, bool n) { p.setReverbGain(-3.0f, n); }, false},
        {"top wall", [](IParameterSet& p, bool n) { p.setTopWall(3.0f, n); }, false},
        {"spare switch", [](IParameterSet& p, bool n) { p.setSpareSwitch(true, n); }, false},
        {"hpc switch", [](IParameterSet& p, bool n) { p.setSwitch(true, n); }, false},
        {"dry/wet first", [](IParameterSet& p, bool n) { static_cast<drywet::IParameterSet&>(p).setFirstValue(0.5f, n); },
         false},
    };
    return all;
}
} // namespace

TEST(ParameterSet, Defaults)
{
    ParameterSet p;
    EXPECT_EQ(p.getAzimuth(), 0.0f);
    EXPECT_EQ(p.getElevation(), 0.0f);
    EXPECT_EQ(p.getDistance(), 3.0f);
    EXPECT_EQ(p.getLfeGain(), -96.0f);
    EXPECT_EQ(p.getDirectGain(), 0.0f);
    EXPECT_EQ(p.getAzimuthScale(), 1.0f);
    EXPECT_EQ(p.getDistanceScale(), 1.0f);
    EXPECT_EQ(p.getOcclusion(), 0.0f);
    EXPECT_EQ(p.getDirectPathOcclusion(), 0.0f);
    EXPECT_EQ(p.getRoomSize(), 100.0f);
    EXPECT_EQ(p.getReverbGain(), 0.0f);
    EXPECT_EQ(p.getReverbLowPass(), 20000.0f);
    EXPECT_EQ(p.getReverbHighPass(), 20.0f);
    EXPECT_EQ(p.getReflectionGain(), 0.0f);
    EXPECT_EQ(p.getReflectionLowPass(), 20000.0f);
    EXPECT_EQ(p.getReflectionHighPass(), 20.0f);
    EXPECT_EQ(p.getTopWall(), 5.5f);
    EXPECT_EQ(p.getBottomWall(), 1.8f);
    EXPECT_EQ(p.getLeftWall(), 11.0f);
    EXPECT_EQ(p.getRightWall(), 10.5f);
    EXPECT_EQ(p.getFrontWall(), 8.5f);
    EXPECT_EQ(p.getBackWall(), 8.0f);
    EXPECT_FALSE(p.isBypassed());
    EXPECT_FALSE(p.isBassBoostEnabled());
    EXPECT_EQ(p.getStereoWidth(), 60.0f);
    EXPECT_EQ(p.getMasterGain(), 0.0f);
    EXPECT_FALSE(p.getSwitch());
    // The casts choose between the hpc and dry/wet values, whose getters share their names but
    // whose defaults differ: 0 and 0 here, 1 and 0 below.
    EXPECT_EQ(static_cast<const hpc::IParameterSetView&>(p).getFirstValue(), 0.0f);
    EXPECT_EQ(static_cast<const hpc::IParameterSetView&>(p).getSecondValue(), 0.0f);
    EXPECT_EQ(static_cast<const drywet::IParameterView&>(p).getFirstValue(), 1.0f);
    EXPECT_EQ(static_cast<const drywet::IParameterView&>(p).getSecondValue(), 0.0f);
    EXPECT_TRUE(p.getRotationMatrix().isIdentityBitwise());

    const auto s = snapshot(p);
    // Active is a derived state: besides the switch being on by default, it needs a room type that
    // allows reverb, which the default hall does.
    EXPECT_TRUE(s->isReverbActive());
    EXPECT_TRUE(s->areReflectionsActive());
    EXPECT_FALSE(s->isPerformanceMode());
    EXPECT_FALSE(s->isRealtimeAuralization());
    EXPECT_EQ(s->getRoomType(), VirtualAcoustics::MediumRecordingHall);
    EXPECT_EQ(s->getOutputFormat().getFormat(), IOutputFormat::Binaural);
    EXPECT_EQ(s->getSelection(), 1);
    EXPECT_EQ(s->getPhaseResponseType(), 1);
}

TEST(ParameterSet, ReloadFollowsStructuralChangesOnly)
{
    for (const auto& s : setters()) {
        SCOPED_TRACE(s.name);
        // Each round starts from a new set, because a value left over from the previous round
        // would turn the change into a repeat.
        for (const bool notify : {true, false}) {
            ParameterSet p;
            ReloadCounter r;
            p.addReloadListener(&r);
            s.change(p, notify);
            // The condition groups as (notify && structural) ? 1 : 0, so a single call is expected
            // only when both hold.
            EXPECT_EQ(r.calls.load(), notify && s.structural ? 1 : 0) << "notify " << notify;
            // In the round without notify this repeat does ask for notification, yet nothing may
            // fire. A change stored silently therefore cannot be announced later by setting the
            // same value again.
            s.change(p, true); // the same value again changes nothing
            EXPECT_EQ(r.calls.load(), notify && s.structural ? 1 : 0) << "repeat, notify " << notify;
        }
    }
}

TEST(ParameterSet, StructuralValueStoredWithoutNotifyReachesTheSnapshot)
{
    ParameterSet p;
    ReloadCounter r;
    p.addReloadListener(&r);
    p.setRoomType(VirtualAcoustics::Cinema, false);
    p.setOutputFormat(OutputFormat(46), false);
    p.setPerformanceMode(true, false);
    p.setRealtimeAuralization(true, false);
    p.setSelection(4, false);
    // The only call here that asks for notification, and it still leaves the count at zero because
    // this value is not structural.
    p.setPhaseResponseType(PhaseResponseType::Linear, true);
    EXPECT_EQ(r.calls.load(), 0);

    const auto s = snapshot(p);
    EXPECT_EQ(s->getRoomType(), VirtualAcoustics::Cinema);
    EXPECT_EQ(s->getOutputFormat().getFormat(), 46);
    // The channel count follows from the format number, so the snapshot must carry a complete
    // format: 46 has 14 channels.
    EXPECT_EQ(s->getOutputFormat().numChannels(), 14u);
    EXPECT_TRUE(s->isPerformanceMode());
    EXPECT_TRUE(s->isRealtimeAuralization());
    EXPECT_EQ(s->getSelection(), 4);
    EXPECT_EQ(s->getPhaseResponseType(), PhaseResponseType::Linear);

    // A snapshot never changes afterwards.
    p.setRoomType(VirtualAcoustics::Church, true);
    // Both values now differ from those in the snapshot, so a snapshot that merely referred to the
    // set would fail the checks below.
    p.setOutputFormat(OutputFormat(2), true);
    EXPECT_EQ(s->getRoomType(), VirtualAcoustics::Cinema);
    EXPECT_EQ(s->getOutputFormat().getFormat(), 46);
    // A new snapshot is needed to see the change.
    EXPECT_EQ(snapshot(p)->getRoomType(), VirtualAcoustics::Church);
}

TEST(ParameterSet, SnapshotAcrossRoomTypesAndSwitches)
{
    // Covers 48 room types with four switch combinations each, 192 cases in all, with a new set
    // for each so that no state carries over.
    for (int room = 0; room < 48; ++room)
        for (const bool reverb : {false, true})
            for (const bool reflections : {false, true}) {
                ParameterSet p;
                p.setRoomType(static_cast<VirtualAcoustics::Type>(room), false);
                p.setReverbEnabled(reverb, true);
                p.setReflectionsEnabled(reflections, true);
                const auto s = snapshot(p);
                SCOPED_TRACE(testing::Message() << "room " << room << " reverb " << reverb << " reflections "
                                                << reflections);
                // Reverb needs its switch and a room type of at least 2. Room type 1 therefore
                // gives reflections without reverb, and type 0 gives neither, whatever the
                // switches say.
                EXPECT_EQ(s->isReverbActive(), reverb && room > 1);
                EXPECT_EQ(s->areReflectionsActive(), reflections && room != 0);
            }

    // The room type compares as an unsigned number, so a negative one counts as a large type.
    ParameterSet p;
    // In a signed comparison -1 > 1 is false, and the reverb would come out inactive.
    p.setRoomType(static_cast<VirtualAcoustics::Type>(-1), false);
    EXPECT_TRUE(snapshot(p)->isReverbActive());
    EXPECT_TRUE(snapshot(p)->areReflectionsActive());
}

TEST(ParameterSet, ReloadListenersDuplicatesAndRemoval)
{
    ParameterSet p;
    ReloadCounter twice, once;
    p.addReloadListener(&twice);
    p.addReloadListener(&once);
    // Registering again is not ignored: the listener is stored twice and called twice for each
    // change.
    p.addReloadListener(&twice);
    p.setRoomType(VirtualAcoustics::Church, true);
    EXPECT_EQ(twice.calls.load(), 2);
    EXPECT_EQ(once.calls.load(), 1);

    // A single removal drops both registrations, so the count stays at 2 through the next change
    // while the other listener moves on to 2.
    p.removeReloadListener(&twice);
    p.setOutputFormat(OutputFormat(11), true);
    EXPECT_EQ(twice.calls.load(), 2);
    EXPECT_EQ(once.calls.load(), 2);

    ReloadCounter stranger;
    // Removing a listener that was never added must do nothing and leave the registered one in
    // place.
    p.removeReloadListener(&stranger);
    p.setReverbEnabled(false, true);
    EXPECT_EQ(once.calls.load(), 3);
}

TEST(ParameterSet, OneMemberServesEveryViewThatNamesIt)
{
    // Held by a smart pointer, not on the stack, so that ownership can be handed to an interface
    // pointer at the end.
    auto owner = std::make_unique<ParameterSet>();
    IParameterSet& set = *owner;

    // Writes through one interface and reads through three others. If the class kept a separate
    // member per interface, the reads would return the default of 3.
    static_cast<IReverbParameterSet&>(set).setDistance(7.0f, false);
    EXPECT_EQ(static_cast<const IInputParameterSetView&>(set).getDistance(), 7.0f);
    EXPECT_EQ(static_cast<const ISpatialParameterSetView&>(set).getDistance(), 7.0f);
    EXPECT_EQ(static_cast<const IMultichannelReverbParameterView&>(set).getDistance(), 7.0f);

    static_cast<IMultichannelReverbParameterSet&>(set).setOcclusion(0.5f, false);
    EXPECT_EQ(static_cast<const IReverbParameterView&>(set).getOcclusion(), 0.5f);
    EXPECT_EQ(static_cast<const ISpatialParameterSetView&>(set).getOcclusion(), 0.5f);

    // Written through the multichannel reverb interface and read through the spatial one, so both
    // must reach the same member.
    static_cast<IMultichannelReverbParameterSet&>(set).setLfeGain(-12.0f, false);
    EXPECT_EQ(static_cast<const ISpatialParameterSetView&>(set).getLfeGain(), -12.0f);

    static_cast<IInputParameterSet&>(set).setDistanceScale(2.0f, false);
    EXPECT_EQ(static_cast<const IReverbParameterView&>(set).getDistanceScale(), 2.0f);

    static_cast<IReverbParameterSet&>(set).setRoomSize(75.0f, false);
    EXPECT_EQ(static_cast<const IMultichannelReverbParameterView&>(set).getRoomSize(), 75.0f);

    // hpc and drywet values with the same names are distinct members.
    static_cast<hpc::IParameterSet&>(set).setFirstValue(3.0f, false);
    // Different values are used on purpose: with a shared member, this second write would replace
    // the 3 and the hpc check below would read 4.
    static_cast<drywet::IParameterSet&>(set).setFirstValue(4.0f, false);
    EXPECT_EQ(static_cast<const hpc::IParameterSetView&>(set).getFirstValue(), 3.0f);
    EXPECT_EQ(static_cast<const drywet::IParameterView&>(set).getFirstValue(), 4.0f);

    set.setMasterGain(-6.0f, false);
    set.setBypass(true, false);
    EXPECT_EQ(set.getMasterGain(), -6.0f);
    EXPECT_TRUE(set.isBypassed());

    // The owner deletes the whole set through its IParameterSet pointer.
    std::unique_ptr<IParameterSet> asInterface(owner.release());
    // Deleting through the interface is defined only if it has a virtual destructor. After this
    // the reference named set is dangling and must not be used.
    asInterface.reset();
}

TEST(ParameterSet, FloatMembersNotifyNoReloadEvenForNaN)
{
    ParameterSet p;
    ReloadCounter r;
    p.addReloadListener(&r);
    // NaN compares unequal even to itself, so a plain comparison takes the second call for another
    // change. No reload may follow in either case, because azimuth is not structural.
    p.setAzimuth(std::numeric_limits<float>::quiet_NaN(), true);
    p.setAzimuth(std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_EQ(r.calls.load(), 0);
    EXPECT_TRUE(std::isnan(p.getAzimuth()));
    // -0.0 compares equal to the default 0.0, so this covers the opposite case, where only the
    // sign bit differs.
    p.setElevation(-0.0f, true);
    EXPECT_EQ(r.calls.load(), 0);
}

TEST(ParameterSet, ListenersComeAndGoWhileAnotherThreadChangesStructure)
{
    ParameterSet p;
    ReloadCounter permanent;
    p.addReloadListener(&permanent);
    std::atomic<bool> stop{false};
    // This thread keeps changing the listener list while the main thread sends notifications, so
    // the set has to guard the list against concurrent use.
    std::thread editor([&] {
        // The listener lives inside the thread function, and each pass removes it before the loop
        // condition is tested, so it is never still registered when it is destroyed.
        ReloadCounter presenter;
        while (!stop.load()) {
            p.addReloadListener(&presenter);
            p.removeReloadListener(&presenter);
        }
    });
    constexpr int changes = 10000;
    // Even steps choose Chapel and odd ones Church, so each call differs from the one before, and
    // the first differs from the default hall. That makes exactly 10000 real changes.
    for (int i = 0; i < changes; ++i)
        p.setRoomType(i % 2 ? VirtualAcoustics::Church : VirtualAcoustics::Chapel, true);
    stop = true;
    // The thread must be joined before the set goes out of scope, as it uses the set by reference
    // and destroying a joinable std::thread ends the program.
    editor.join();
    // The count must match exactly: editing the list must not make a notification skip the
    // permanent listener or reach it twice.
    EXPECT_EQ(permanent.calls.load(), changes);
}

TEST(ExtraParameterSet, CopiesTheAmountAndScalesItsArgument)
{
    ExtraParameterSet first{ClarityValue(0.0f)};
    EXPECT_EQ(first.getClarity(), 0.0f);
    first.setClarity(40.0f);
    EXPECT_EQ(first.getClarity(), 40.0f);

    // The copy has its own amount, so the later change of the first set to 10 must leave it at 40.
    const ExtraParameterSet copy(first);
    EXPECT_EQ(copy.getClarity(), 40.0f);
    first.setClarity(10.0f);
    EXPECT_EQ(copy.getClarity(), 40.0f);

    // The processor keeps it in a type-erased holder, which copies.
    std::any holder = copy;
    // std::any needs a copyable type, and the cast throws unless the stored type matches exactly.
    EXPECT_EQ(std::any_cast<ExtraParameterSet&>(holder).getClarity(), 40.0f);

    // 25 / 100 is 0.25. With the stored amount of 40 the result would be 0.4, so the numbers tell
    // the two apart.
    EXPECT_FLOAT_EQ(copy.toFraction(25.0f), 0.25f); // of the argument, not of the amount
    EXPECT_FLOAT_EQ(copy.toFraction(100.0f), 1.0f);
}
