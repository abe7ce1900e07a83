#include "support/ProcessorRig.h"

#include "plugin/HostType.h"
#include "plugin/ipc/HalvoxParameterFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <vector>

namespace {

using namespace halvox;
using halvox::test::DataFolder;
using halvox::test::SwitchableProcessorFactory;
using halvox::test::TestProcessor;

class Processor : public testing::Test {
protected:
    // The segment lives outside the fixture, so one left behind would hand its matrix to the next
    // edition 0 processor, and tests that expect the identity matrix would fail. Hence the removal
    // both before and after.
    void SetUp() override { halvox::test::removeHeadRotationSegment(); }
    void TearDown() override { halvox::test::removeHeadRotationSegment(); }

    // Leaves the processor unprepared, so that each test picks its own rate and block size. The
    // unique_ptr is a local of the test and therefore dies before data and controls, which the
    // fixture owns.
    std::unique_ptr<TestProcessor> make(int edition = 0, int inputs = 1, int outputs = 2)
    {
        auto p = std::make_unique<TestProcessor>(edition, data.temp.str(), controls);
        p->setPlayConfigDetails(inputs, outputs, 48000, 480);
        // Reverb off: the output is the direct path alone.
        p->getParameterSet().setReverbEnabled(false, false);
        return p;
    }

    // Runs blocks of n samples of in(t) through processBlock and returns channel c of the output.
    static std::vector<std::vector<float>> play(HalvoxAudioProcessor& p, int blocks, int n,
                                                const std::function<float(int, long)>& in, bool bypassed = false)
    {
        // JUCE passes input and output in one buffer, so it needs the larger of the two counts. As
        // a result in() is also asked for output-only channels; what it returns there stands for
        // whatever a host left in them.
        const int channels = std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        // Braces around a size_t still choose the sized constructor, because a number does not
        // convert implicitly to an inner vector: this makes that many empty channels.
        std::vector<std::vector<float>> out{std::size_t(channels)};
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b) {
            juce::AudioBuffer<float> buffer(channels, n);
            // Time runs on across the blocks of one call: with n = 480, sample 5 of block 2 is t =
            // 965.
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < n; ++s)
                    buffer.setSample(c, s, in(c, long(b) * n + s));
            if (bypassed)
                p.processBlockBypassed(buffer, midi);
            else
                p.processBlock(buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < n; ++s)
                    out[std::size_t(c)].push_back(buffer.getSample(c, s));
        }
        return out;
    }

    DataFolder data;
    // Tests change these after make() and expect the processor's next engine build to follow them.
    SwitchableProcessorFactory::Controls controls;
};

TEST_F(Processor, NewProcessorHasNoEngineNoLatencyAndItsDefaults)
{
    for (int edition : {0, 1}) {
        // Built directly, not through make(), which would already have changed the layout and the
        // reverb setting; the values below are those the constructor leaves.
        auto p = std::make_unique<TestProcessor>(edition, data.temp.str(), controls);
        EXPECT_EQ(p->getName(), "Halvox Korvo 2");
        EXPECT_EQ(p->getLatencySamples(), 0);
        EXPECT_FALSE(p->getEngineReady().get());
        EXPECT_EQ(p->getXYPadState().zoom(), 2u);
        EXPECT_EQ(p->getXYPadState().view(), 0u);
        EXPECT_TRUE(p->getParameterSet().getRotationMatrix().isIdentityBitwise());
        EXPECT_FALSE(p->isHeadRotationActive());
        EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
        EXPECT_FALSE(p->acceptsMidi());
        EXPECT_FALSE(p->producesMidi());
        EXPECT_TRUE(p->hasEditor());
        // One less than the room positions that the host parameter tests count, 48 for edition 0
        // and 20 for edition 1.
        EXPECT_EQ(p->getNumPrograms(), edition == 1 ? 19 : 47); // not built as VST3 here
        EXPECT_EQ(p->getCurrentProgram(), 0);
        EXPECT_EQ(p->getCoordinateSynchronizer().getMode(), 1);
        // Compares addresses: the processor has to refer to the one ID table of its edition, not
        // to a copy.
        EXPECT_EQ(&p->getParameterIds(), getParameterIdsForEdition(edition));
        EXPECT_EQ(p->getPersistentPropertySet().getUiScale().get(), 1.0f);
    }
}

TEST_F(Processor, EditionDecidesBusesRoomAndHeadRotation)
{
    struct Case {
        juce::PluginHostType::HostType host;
        int edition;
        int outputs;
    };
    using H = juce::PluginHostType;
    for (const Case c : {Case{H::Reaper, 0, 16}, Case{H::AvidProTools, 0, 16}, Case{H::Reaper, 1, 4},
                         Case{H::SteinbergCubase10_5, 0, 2}, Case{H::SteinbergNuendoGeneric, 0, 2},
                         Case{H::AbletonLive11, 1, 2}, Case{H::FruityLoops, 0, 2},
                         // Mended: Ardour would widen a stereo track to 16 outputs, of which
                         // its master hears little; it starts stereo like the hosts above.
                         Case{H::Ardour, 0, 2}, Case{H::Ardour, 1, 2}}) {
        // Has to be in place before the processor is constructed, because the bus layout is
        // checked straight after construction, with no prepare in between.
        ScopedPluginHostType host(c.host);
        TestProcessor p(c.edition, data.temp.str(), controls);
        EXPECT_EQ(p.getTotalNumInputChannels(), 2);
        EXPECT_EQ(p.getTotalNumOutputChannels(), c.outputs) << int(c.host) << " " << c.edition;
        EXPECT_EQ(p.getBus(true, 0)->getName(), "Input");
        EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    }

    TestProcessor tesso(1, data.temp.str(), controls);
    // The room type is read through a snapshot, which the second processor fills anew. No host is
    // set here, so the two rooms differ by edition alone.
    std::unique_ptr<velk::IParameterSet::IReloadParameterSet> snapshot;
    tesso.getParameterSet().createReloadParameterSet(snapshot);
    EXPECT_EQ(snapshot->getRoomType(), velk::VirtualAcoustics::LargeRecordingHall);
    TestProcessor korvo(0, data.temp.str(), controls);
    korvo.getParameterSet().createReloadParameterSet(snapshot);
    EXPECT_EQ(snapshot->getRoomType(), velk::VirtualAcoustics::MediumRecordingHall);
}

TEST_F(Processor, KorvoReadsThePublishersMatrixAndFlagTessoNeither)
{
    std::unique_ptr<halvoxIPC::IHalvoxParameterServer> publisher;
    halvoxIPC::HalvoxParameterFactory().createServer(publisher);
    halvoxIPC::Matrix turned = halvoxIPC::identityMatrix();
    // The published matrix is flat, with row r and column c at index 4r + c. Index 2 therefore
    // arrives as m[0][2] and index 8 as m[2][0], the two elements checked below. Together the four
    // values make a quarter turn that maps the first axis onto the third.
    turned[0] = 0.0f;
    turned[2] = -1.0f;
    turned[8] = 1.0f;
    turned[10] = 0.0f;
    publisher->getHeadRotationServer().setMatrix(turned);

    TestProcessor korvo(0, data.temp.str(), controls);
    TestProcessor tesso(1, data.temp.str(), controls);
    EXPECT_FALSE(korvo.isHeadRotationActive()); // matrix in use, light off
    EXPECT_EQ(korvo.getParameterSet().getRotationMatrix().m[0][2], -1.0f);
    EXPECT_EQ(korvo.getParameterSet().getRotationMatrix().m[2][0], 1.0f);

    // Set after both processors exist: the flag is read live, so the first one reports it without
    // being rebuilt or processing a block, while edition 1 stays unaffected.
    publisher->getHeadRotationServer().setActive(true);
    EXPECT_TRUE(korvo.isHeadRotationActive());
    EXPECT_FALSE(tesso.isHeadRotationActive());
    EXPECT_TRUE(tesso.getParameterSet().getRotationMatrix().isIdentityBitwise());
}

TEST_F(Processor, AllProcessorsShareOneHrirSet)
{
    TestProcessor first(0, data.temp.str(), controls);
    TestProcessor second(1, data.temp.str(), controls);
    // Equal addresses prove that one set is shared, even between the two editions.
    EXPECT_EQ(&first.getHrir(), &second.getHrir());
}

// Several logs write their ids into one vector, so it shows the order of the calls between
// listeners and not just their number.
struct RefreshLog : HalvoxAudioProcessorBase::ProcessorListener {
    RefreshLog(int id, std::vector<int>* order) : id(id), order(order) {}
    void refreshRequested(const juce::String&) override { order->push_back(id); }
    void stateLoaded() override {}
    int id;
    std::vector<int>* order;
};

struct ChannelLog : HalvoxAudioProcessorBase::IOListener {
    void channelsChanged() override { ++channels; }
    void outputFormatChanged() override {}
    int channels = 0;
};

TEST_F(Processor, ListenersRegisterOnceAndHearTheLastAddedFirst)
{
    auto p = make();
    std::vector<int> order;
    RefreshLog a(1, &order), b(2, &order);
    // If the null were stored, the parameterChanged below would call through it.
    p->addProcessorListener(nullptr);
    p->addProcessorListener(&a);
    p->addProcessorListener(&b);
    // A repeated add must neither double the entry nor move it. Doubling would give a third id,
    // and moving it to the end would give {1, 2} instead of {2, 1}.
    p->addProcessorListener(&a);
    p->parameterChanged("99", 0.0f); // no parameter of that name: listeners are told anyway
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    p->removeProcessorListener(&b);
    p->parameterChanged("99", 0.0f);
    // The vector is not cleared in between, so the second notification adds just the 1 of the
    // listener that is left.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 1}));

    ChannelLog io;
    p->addIOListener(&io);
    // Registered twice, yet the change from one input to two must be counted once.
    p->addIOListener(&io);
    p->setPlayConfigDetails(2, 2, 48000, 480);
    EXPECT_EQ(io.channels, 1);
    p->removeIOListener(&io);
    // Changes the inputs back to one, a real change again, so the unchanged count shows that the
    // removal worked.
    p->setPlayConfigDetails(1, 2, 48000, 480);
    EXPECT_EQ(io.channels, 1);
    // The listeners are declared after p and are destroyed before it; removing the last one leaves
    // no dangling pointer in the processor.
    p->removeProcessorListener(&a);
}

// Mended: automation notifies on the audio thread while the editor closes on the message
// thread; once the editor's listener is removed it must never be called again.
TEST_F(Processor, EditorClosingDuringAutomationIsNeverCalledAfterRemoval)
{
    auto p = make();
    // Stays inside the callback for 20 ms and only then looks at closed. If removal returned while
    // the callback was still running, closed would be set during the sleep and late would be
    // counted.
    struct SlowEditor : HalvoxAudioProcessorBase::ProcessorListener {
        void refreshRequested(const juce::String&) override
        {
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (closed)
                ++late;
        }
        void stateLoaded() override {}
        std::atomic<bool> entered{false}, closed{false};
        std::atomic<int> late{0};
    };
    for (int round = 0; round < 3; ++round) {
        auto editor = std::make_unique<SlowEditor>();
        p->addProcessorListener(editor.get());
        std::thread audio([&] { p->parameterChanged("1", 0.5f); });
        // Waits until the callback has been entered; otherwise the removal could win the race and
        // the listener would never be called at all.
        while (!editor->entered)
            std::this_thread::yield();
        // Has to block until the running callback is finished. Only after that may an owner
        // destroy its listener.
        p->removeProcessorListener(editor.get());
        editor->closed = true;
        // The thread uses p and the editor, so it is joined before the round ends and the editor
        // goes.
        audio.join();
        EXPECT_EQ(editor->late.load(), 0);
    }
}

TEST_F(Processor, LatencyIsTheNextPowerOfTwoAboveTheHostBlock)
{
    struct Case {
        int block, b;
    };
    // Strictly above: 480 gives 512, but 512 itself gives 1024, and 0 gives 1. The static function
    // and the latency reported after a prepare must agree for each case.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{480, 512}, Case{512, 1024}, Case{1023, 1024}, Case{4096, 8192},
                         Case{16384, 32768}, Case{32767, 32768}}) {
        EXPECT_EQ(HalvoxAudioProcessor::internalBlockSize(c.block), c.b);
        auto p = make();
        p->prepareToPlay(48000, c.block);
        EXPECT_EQ(p->getLatencySamples(), c.b) << c.block;
        EXPECT_TRUE(p->getEngineReady().get()) << c.block;
        p->releaseResources();
    }
}

// Mended: the doubling of the internal block overflowed an int at host blocks of 2^30 and
// more (prepare looped for ever), 2^20 took many seconds, and the cross-fader's lines for a
// huge block threw out of prepare. B stops at its maximum; longer blocks go in pieces.
TEST_F(Processor, HugeHostBlocksPrepareAtTheMaximumBlockAndPlayInPieces)
{
    const int maxB = HalvoxAudioProcessor::maxInternalBlockSize;
    // 2^20, 2^30 and the largest int; for the last two the next power of two no longer fits into
    // an int.
    for (const int block : {1 << 20, 1 << 30, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(HalvoxAudioProcessor::internalBlockSize(block), maxB);
        auto p = make();
        auto prepared = std::async(std::launch::async, [&] { p->prepareToPlay(48000, block); });
        ASSERT_EQ(prepared.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        // get() rethrows on this thread whatever prepareToPlay threw on the other, so an exception
        // is seen here.
        EXPECT_NO_THROW(prepared.get());
        EXPECT_EQ(p->getLatencySamples(), maxB);
        EXPECT_TRUE(p->getEngineReady().get());
        // One host block of 2^17 frames (the host stays below what it announced), an impulse
        // in it: out B samples later, times 2.35.
        const int n = 1 << 17;
        // Past the 100 ms fade-in, which is 4800 samples at 48 kHz. The impulse is seen only while
        // 20000 + maxB stays below the 131072 frames of the block, so keep that in mind when
        // changing any of the three.
        const long at = 20000;
        const auto out = play(*p, 1, n, [at](int c, long t) { return c == 0 && t == at ? 0.5f : 0.0f; });
        for (std::size_t i = 0; i < out[0].size(); ++i)
            ASSERT_FLOAT_EQ(out[0][i], long(i) == at + maxB ? 2.35f * 0.5f : 0.0f) << i;
        p->releaseResources();
    }
}

// Mended: nothing a prepare runs into leaves prepareToPlay; the processor mutes and shows
// the engine as not ready instead.
TEST_F(Processor, APrepareThatFailsMutesAndThrowsNothing)
{
    auto p = make();
    // A good prepare comes first, so that the failing ones meet an engine that could go on
    // playing. Their rate differs from its rate, so it must not.
    p->prepareToPlay(48000, 480);
    ASSERT_TRUE(p->getEngineReady().get());
    for (double rate : {0.0, 1.0, -48000.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_NO_THROW(p->prepareToPlay(rate, 480)) << rate;
        EXPECT_FALSE(p->getEngineReady().get()) << rate;
        // The input is 0.5 on both channels, so zeros at the output mean that the buffer was
        // really overwritten and not just left alone.
        const auto out = play(*p, 4, 480, [](int, long) { return 0.5f; });
        for (const auto& channel : out)
            for (float v : channel)
                ASSERT_EQ(v, 0.0f) << rate;
    }
}

// Mended: in bypass with more outputs than inputs the output-only channels played back what
// the host had left in them (garbage, NaN), block after block: they are silent now, and the
// input channels carry the input delayed by B, through the own and the host's bypass.
TEST_F(Processor, BypassWithMoreOutputsThanInputsKeepsTheOutputOnlyChannelsSilent)
{
    for (const bool hostBypass : {false, true}) {
        SCOPED_TRACE(hostBypass ? "host's bypass" : "own bypass");
        auto p = make(0, 2, 16);
        p->prepareToPlay(48000, 256);
        p->prepareToPlay(48000, 480); // a block-size change without a release
        // 256 and 480 both lead to B = 512, so the second prepare changes the block size but not
        // the latency.
        const int b = p->getLatencySamples();
        if (!hostBypass)
            p->getParameterSet().setBypass(true, false);
        // Each channel has its own level and a small ramp that repeats every 77 samples. A swapped
        // channel or a delay wrong by one sample therefore gives a different value.
        const auto in = [](int c, long t) { return 0.25f * float(c + 1) + 1e-5f * float(t % 77); };
        juce::MidiBuffer midi;
        long t = 0;
        for (int block = 0; block < 30; ++block) {
            juce::AudioBuffer<float> buffer(16, 480);
            for (int c = 0; c < 16; ++c)
                for (int s = 0; s < 480; ++s) {
                    // NaN, a huge value and a subnormal one in turn, written afresh into every
                    // block. Any arithmetic that still reads these channels would let them show.
                    const float garbage = s % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                        : s % 3 == 1 ? 7e37f : 1e-40f;
                    buffer.setSample(c, s, c < 2 ? in(c, t + s) : garbage);
                }
            if (hostBypass)
                p->processBlockBypassed(buffer, midi);
            else
                p->processBlock(buffer, midi);
            for (int s = 0; s < 480; ++s, ++t) {
                // 50 ms are 2400 samples at 48 kHz, so with B = 512 the comparison begins at t =
                // 2912 of the 14400 frames played.
                if (t < 2400 + b) // the 50 ms ramp, then B samples of lines filled before it
                    continue;
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(buffer.getSample(c, s), in(c, t - b)) << c << " " << t;
                // This catches NaN as well, since NaN compares unequal to everything, zero
                // included.
                for (int c = 2; c < 16; ++c)
                    ASSERT_EQ(buffer.getSample(c, s), 0.0f) << c << " " << t;
            }
        }
    }
}

// Mended: hosts are given the plug-in's own "Bypass" as their bypass parameter, so JUCE
// adds no second one.
TEST_F(Processor, TheHostsBypassIsTheOwnBypassParameter)
{
    for (int edition : {0, 1}) {
        auto p = make(edition);
        auto* own = p->getValueTreeState().getParameter(p->getParameterIds().getBypassId());
        ASSERT_NE(own, nullptr);
        // The same object, not just an equal one: what the host switches and what the plug-in's
        // own parameter holds cannot drift apart.
        EXPECT_EQ(p->getBypassParameter(), own);
        EXPECT_EQ(own->getName(64), "Bypass");
        // A bypass parameter added by the wrapper would make these 23 and 36.
        EXPECT_EQ(p->getParameters().size(), edition == 1 ? 22 : 35);
        // Writes as a host would and expects the parameter set to follow at once, with no block
        // processed in between.
        own->setValueNotifyingHost(1.0f);
        EXPECT_TRUE(p->getParameterSet().isBypassed());
    }
}

TEST_F(Processor, WithoutDataFilesTheEngineIsNotReadyTheOutputSilentAndLatencyReported)
{
    for (double rate : {44100.0, 22050.0}) {
        auto p = make();
        p->prepareToPlay(rate, 480);
        EXPECT_FALSE(p->getEngineReady().get()) << rate;
        // The latency follows from the block size alone, so 480 gives 512 even at a rate for which
        // no engine can be built.
        EXPECT_EQ(p->getLatencySamples(), 512);
        // 20 blocks are 9600 frames, more than twice the 100 ms fade-in at 44100 Hz (4410 frames),
        // so the silence cannot be a fade that is still running.
        const auto out = play(*p, 20, 480, [](int, long) { return 0.5f; });
        for (const auto& channel : out)
            for (float v : channel)
                ASSERT_EQ(v, 0.0f);
    }
}

// An impulse after the engine's 100 ms fade-in comes out B samples late, scaled by 2.35
// at 0 dB master gain (the direct path of the fakes passes channel 0 with gain 1).
TEST_F(Processor, ImpulseComesOutBSamplesLateTimesTwoPointThreeFive)
{
    // Covers a block that does not divide B (480 in 512) and two that are half of it (512 in 1024,
    // 256 in 512).
    for (int block : {480, 512, 256}) {
        auto p = make();
        p->prepareToPlay(48000, block);
        const int b = p->getLatencySamples();
        const long at = 6000;
        const auto out = play(*p, 40, block, [at](int c, long t) { return c == 0 && t == at ? 0.5f : 0.0f; });
        // Every other sample has to be exactly silent too, so a second copy, a smeared impulse or
        // an early one fails as well.
        for (std::size_t i = 0; i < out[0].size(); ++i)
            ASSERT_FLOAT_EQ(out[0][i], long(i) == at + b ? 2.35f * 0.5f : 0.0f) << block << " " << i;
    }
}

TEST_F(Processor, MasterGainIsSmoothedPerSampleAtTheEngineInput)
{
    auto p = make();
    p->prepareToPlay(48000, 480);
    const int b = p->getLatencySamples();
    // 12 blocks are 5760 samples, the fade-in 4800. The zeros also fill the delay, so the next B
    // output samples are silent.
    play(*p, 12, 480, [](int, long) { return 0.0f; }); // past the fade-in
    p->getParameterSet().setMasterGain(-6.0f, false);
    const auto out = play(*p, 4, 480, [](int, long) { return 0.25f; });
    const float g = std::pow(10.0f, -6.0f / 20.0f);
    float y = 1.0f;
    std::vector<float> expected;
    for (int i = 0; i < 4 * 480; ++i) {
        // One-pole smoothing from 1 towards g, about 0.501. The first step gives y = 0.99 + 0.01 *
        // 0.501 = 0.995, hence an output of 2.35 * 0.995 * 0.25, about 0.585.
        y = 0.99f * y + (1.0f - 0.99f) * g;
        expected.push_back((2.35f * y) * 0.25f);
    }
    // The gain acts before the delay, so output i carries the gain of input i - b. Applied at the
    // output, it would already have moved on by b steps.
    for (std::size_t i = std::size_t(b); i < out[0].size(); ++i)
        ASSERT_NEAR(out[0][i], expected[i - std::size_t(b)], 1e-6f) << i;
}

TEST_F(Processor, SignalPresenceCountsSamplesBeyondOneTenMillionth)
{
    struct Case {
        float sample;
        bool present;
    };
    auto p = make();
    p->prepareToPlay(48000, 480);
    // The limit itself does not count, in either sign, and NaN does not count because comparisons
    // with it are false. The NaN case follows two that set the flag, so it also shows that the
    // flag describes the latest block and does not stick.
    for (const Case c : {Case{1e-7f, false}, Case{-1e-7f, false}, Case{1.1e-7f, true}, Case{-1.1e-7f, true},
                         Case{std::numeric_limits<float>::quiet_NaN(), false}, Case{0.0f, false}}) {
        play(*p, 1, 480, [c](int ch, long t) { return ch == 0 && t == 17 ? c.sample : 0.0f; });
        EXPECT_EQ(p->isSignalPresent(), c.present) << c.sample;
    }
    // Sets the flag again, so that the release below has something to clear.
    play(*p, 1, 480, [](int, long) { return 0.5f; });
    EXPECT_TRUE(p->isSignalPresent());
    p->releaseResources();
    EXPECT_FALSE(p->isSignalPresent());
}

TEST_F(Processor, BypassGivesTheInputDelayedByExactlyB)
{
    for (bool hostBypass : {true, false}) {
        auto p = make(0, 2, 2);
        p->prepareToPlay(48000, 480);
        const int b = p->getLatencySamples();
        // Neighbouring samples differ by 7/101 and the pattern repeats only after 101 samples, so
        // a delay wrong by one sample is noticed; c * 3 keeps the two channels apart.
        const auto in = [](int c, long t) { return float((t * 7 + c * 3) % 101) / 101.0f - 0.5f; };
        // Exactly one kind of bypass is on in each pass: either the parameter with processBlock or
        // the host's call with the parameter off.
        p->getParameterSet().setBypass(!hostBypass, false);
        const auto out = play(*p, 30, 480, in, hostBypass);
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 2400 + 480; i < out[0].size(); ++i)
                ASSERT_EQ(out[std::size_t(c)][i], in(c, long(i) - b)) << hostBypass << " " << c << " " << i;
    }
}

TEST_F(Processor, MonoInputGoesToBothChannelsUnderCubaseNuendoAndLogic)
{
    using H = juce::PluginHostType;
    struct Case {
        H::HostType host;
        bool copies;
    };
    for (const Case c : {Case{H::SteinbergCubase9, true}, Case{H::SteinbergNuendo5, true}, Case{H::AppleLogic, true},
                         Case{H::Reaper, false}}) {
        ScopedPluginHostType host(c.host);
        auto p = make(0, 1, 2);
        p->prepareToPlay(48000, 480);
        const int b = p->getLatencySamples();
        // Channel 1 arrives holding -0.5, which tells three results apart: the copied mono signal,
        // silence, and the host's leftover passed through.
        const auto in = [](int ch, long t) { return ch == 0 ? 0.25f + 1e-5f * float(t % 50) : -0.5f; };
        const auto out = play(*p, 20, 480, in, true);
        for (std::size_t i = 4000; i < out[0].size(); ++i) {
            ASSERT_EQ(out[0][i], in(0, long(i) - b));
            // Without the copy channel 1 is output-only: silent in bypass, whatever the host
            // left in it.
            ASSERT_EQ(out[1][i], c.copies ? in(0, long(i) - b) : 0.0f) << int(c.host);
        }
    }
}

TEST_F(Processor, FourInFourOutClearsTheUpperChannelsOfTheWetPathOnly)
{
    auto p = make(0, 4, 4);
    p->prepareToPlay(48000, 480);
    const auto in = [](int c, long) { return 0.1f * float(c + 1); };
    auto wet = play(*p, 20, 480, in);
    for (std::size_t i = 6000; i < wet[0].size(); ++i) {
        // The engine takes the first two channels as a stereo source; each half's fake
        // direct path writes its channel to output 0.
        ASSERT_FLOAT_EQ(wet[0][i], 2.35f * (0.1f + 0.2f));
        ASSERT_EQ(wet[2][i], 0.0f);
        ASSERT_EQ(wet[3][i], 0.0f);
    }
    const auto dry = play(*p, 20, 480, in, true);
    // The input is constant, so the delay does not matter and the last frame, long after the
    // switch to bypass, is enough.
    for (int c = 0; c < 4; ++c)
        ASSERT_EQ(dry[std::size_t(c)].back(), in(c, 0)) << c;
}

// Mended: after a failed prepare the reported latency must be the running engine's.
TEST_F(Processor, FailedPrepareKeepsOnlyAnEngineOfTheSameConfiguration)
{
    auto p = make();
    p->prepareToPlay(48000, 480);
    ASSERT_TRUE(p->getEngineReady().get());
    const auto impulseAt = [](long at) { return [at](int c, long t) { return c == 0 && t == at ? 1.0f : 0.0f; }; };

    controls.fail = true;
    p->prepareToPlay(48000, 480); // same block, rate and inputs: the engine plays on
    // Ready reports how the last prepare went, not whether sound comes out: the old engine is
    // still heard below.
    EXPECT_FALSE(p->getEngineReady().get());
    auto out = play(*p, 30, 480, impulseAt(6000));
    EXPECT_FLOAT_EQ(out[0][6000 + 512], 2.35f);

    // The latency already follows the new block size although the build failed. An engine that
    // still delayed by 512 would no longer match the 1024 reported, so silence is expected.
    p->prepareToPlay(48000, 1000); // B 1024 now: the 512 engine must not play on
    EXPECT_EQ(p->getLatencySamples(), 1024);
    out = play(*p, 20, 1000, impulseAt(6000));
    for (float v : out[0])
        ASSERT_EQ(v, 0.0f);

    controls.fail = false;
    p->prepareToPlay(48000, 1000);
    EXPECT_TRUE(p->getEngineReady().get());
    out = play(*p, 20, 1000, impulseAt(6000));
    EXPECT_FLOAT_EQ(out[0][6000 + 1024], 2.35f);
}

TEST_F(Processor, DestroyingDuringARebuildWaitsForIt)
{
    auto p = make();
    p->prepareToPlay(48000, 480);
    // Slows the next build to at least 150 ms, so that the 40 ms sleep below ends while the build
    // is under way.
    controls.delayMs = 150;
    const int before = controls.built;
    p->getParameterSet().setRoomType(velk::VirtualAcoustics::Church, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40)); // the worker is building now
    p.reset();
    // The counter belongs to the fixture's controls and not to the processor, so it can still be
    // read after the reset.
    EXPECT_GE(controls.built.load(), before);
    controls.delayMs = 0;
}

TEST_F(Processor, DataFolderIsOrlemHalvoxKorvo2UnderTheCommonApplicationData)
{
    const auto common = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
    // The capitals differ from the preferences folder, "HalvoxKORVO2" here and "HalvoxKorvo2"
    // there. On a case-sensitive file system these are two names, so do not unify them in one
    // place only.
    EXPECT_EQ(getDataDirectory(), common.getFullPathName().toStdString() + "/Orlem/HalvoxKORVO2");
}

// The UI scale comes from the preferences file under HOME (a temporary folder here) at
// construction, and every change of it is written back.
TEST_F(Processor, UiScaleIsReadFromThePreferencesFileAndWrittenBack)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                            .getChildFile("Orlem")
                            .getChildFile("HalvoxKorvo2");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("preferences.xml");
    struct Case {
        const char* content;
        float scale;
    };
    // A scale of 0 and an empty file both fall back to 1. The processor is built anew for each
    // case because the file is read at construction.
    for (const Case c : {Case{"<Preferences><scaleFactor Value=\"1.25\"/></Preferences>", 1.25f},
                         Case{"<Preferences><scaleFactor Value=\"0\"/></Preferences>", 1.0f},
                         Case{"", 1.0f}}) {
        ASSERT_TRUE(file.replaceWithText(c.content));
        TestProcessor p(0, data.temp.str(), controls);
        EXPECT_EQ(p.getPersistentPropertySet().getUiScale().get(), c.scale) << c.content;
    }
    {
        TestProcessor p(0, data.temp.str(), controls);
        p.getPersistentPropertySet().getUiScale().set(1.5f);
        // Read back through the global handler, not through the processor, so the change must have
        // been passed on by set() itself.
        EXPECT_EQ(getPreferenceHandler().getScaleFactor(), 1.5f);
    }
    // Deletes the whole "Orlem" folder, not just the one made here, so HOME must really point to a
    // temporary folder.
    folder.getParentDirectory().deleteRecursively();
}

// A new user's home has no "Orlem" folder under ~/.config: the first processor makes it with
// the file, and a scale set then comes back in the next processor (the next session).
TEST_F(Processor, ANewUsersScaleIsKeptThoughThePreferencesFolderIsMissing)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    ASSERT_TRUE(home.isAChildOf(juce::File::getSpecialLocation(juce::File::tempDirectory)))
        << "HOME must be a temporary folder here: " << home.getFullPathName();
    const auto orlem = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile("Orlem");
    ASSERT_TRUE(orlem.deleteRecursively()); // as a new user has it (a test before may have made it)
    ASSERT_FALSE(orlem.exists());
    const auto file = orlem.getChildFile("HalvoxKorvo2").getChildFile("preferences.xml");
    {
        TestProcessor p(0, data.temp.str(), controls);
        EXPECT_EQ(p.getPersistentPropertySet().getUiScale().get(), 1.0f);
        ASSERT_TRUE(file.existsAsFile());
        EXPECT_EQ(getPreferenceHandler().getScaleFactor(), 1.0f);
        p.getPersistentPropertySet().getUiScale().set(1.25f);
    }
    TestProcessor next(0, data.temp.str(), controls);
    EXPECT_EQ(next.getPersistentPropertySet().getUiScale().get(), 1.25f);
    orlem.deleteRecursively();
}

TEST_F(Processor, XYPadStateIsKeptWhole)
{
    auto p = make();
    p->setXYPadState(XYPadState::of(2, 4));
    EXPECT_EQ(p->getXYPadState().view(), 2u);
    EXPECT_EQ(p->getXYPadState().zoom(), 4u);
    // The view sits in the upper 32 bits and the zoom in the lower: 2 and 4 pack to 8589934596.
    EXPECT_EQ(p->getXYPadState().bits, (std::uint64_t(2) << 32) | 4u);
}

} // namespace
