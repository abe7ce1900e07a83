#include "editor/window/AudioProcessorEditorKorvo.h"
#include "editor/window/PluginEditorKorvoFactory.h"
#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"
#include "plugin/ipc/HalvoxParameterFactory.h"

#include "support/AllocationCounter.h"
#include "support/EditorTestProcessor.h"
#include "support/HostWrites.h"
#include "support/LockCounter.h"
#include "support/MessageLoop.h"
#include "support/ShippedProcessor.h"

#include "rooms/VirtualAcoustics.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using namespace halvox;

// The processor calls the window's listener operations from any thread, and the window
// registers in its constructor body and leaves in its destructor body: a subclass would be
// called half made or half destroyed.
static_assert(std::is_final_v<korvo::AudioProcessorEditorKorvo>);

// The thread that stands for the host's audio thread.
thread_local bool onAudioThread = false;

// What the measured sections on the audio thread did.
struct AudioThreadTally {
    std::uint64_t sections = 0;
    std::uint64_t locks = 0;
    std::uint64_t allocations = 0;
    std::string firstLock; // where the first lock was taken

    template <typename F>
    void measure(F&& f)
    {
        test::LockCounter locksHere;
        {
            test::AllocationCounter allocationsHere;
            f();
            allocations += allocationsHere.count();
        }
        ++sections;
        const auto n = locksHere.count();
        if (n != 0 && locks == 0)
            firstLock = locksHere.firstLockStack();
        locks += n;
    }
};

// The shipped processor and window, reading generated data files. On the audio thread the
// processor's own part of every parameter change is measured: what the value-tree state
// calls once JUCE's parameter has taken the host's value. (JUCE's parameter locks its own
// listener list around that call, in every wrapper; that lock is JUCE's, not ours.)
class AutomatedProcessor : public HalvoxAudioProcessor {
public:
    AutomatedProcessor()
        : HalvoxAudioProcessor("Halvox Korvo 2", &acceptedChannelPairs(), 0, &velk::roomTypeDictionary,
                               std::make_unique<PluginEditorKorvoFactory>())
    {
    }

    void parameterChanged(const juce::String& id, float value) override
    {
        if (onAudioThread)
            changes.measure([&] { HalvoxAudioProcessor::parameterChanged(id, value); });
        else
            HalvoxAudioProcessor::parameterChanged(id, value);
    }

    // Written on the audio thread only, read after it ended.
    AudioThreadTally changes;
    AudioThreadTally blocks;

protected:
    std::string getDataDirectory() const override { return test::generatedDataFolder(); }
};

// A head tracker in this process, so that every block reads a published rotation.
halvoxIPC::Matrix yaw(float degrees)
{
    const float c = std::cos(juce::degreesToRadians(degrees)), s = std::sin(juce::degreesToRadians(degrees));
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

// Blocks and host automation on the audio thread while the window is open and the message
// thread runs its timers: the window's refresh flag, the clarity presenter (reached through
// every structural change), the engine manager's reload flag, the head-rotation read and
// the blend into rebuilt engines. JUCE's message-thread check locks a mutex that the
// message thread takes too, so the audio thread could wait behind it.
TEST(AudioThreadWithWindowOpen, AutomationAndBlocksTakeNoLockAndAllocateNothing)
{
    boost::interprocess::shared_memory_object::remove(halvoxIPC::segmentName);
    std::unique_ptr<halvoxIPC::IHalvoxParameterServer> tracker;
    halvoxIPC::HalvoxParameterFactory().createServer(tracker);
    tracker->getHeadRotationServer().setMatrix(yaw(30.0f));
    tracker->getHeadRotationServer().setActive(true);

    AutomatedProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.setRateAndBufferSizeDetails(48000, 512);
    processor.prepareToPlay(48000, 512);
    ASSERT_TRUE(processor.getEngineReady().get());
    ASSERT_TRUE(processor.isHeadRotationActive());
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto* window = dynamic_cast<korvo::AudioProcessorEditorKorvo*>(editor.get());
    ASSERT_NE(window, nullptr);

    struct Automation {
        const char* key;
        float first, second; // written in turn, in the parameter's own units
    };
    const Automation automations[] = {
        {"VirtualAcoustics", 4.0f, 7.0f}, {"ReverbON", 0.0f, 1.0f},       {"X", -2.0f, 1.5f},
        {"ReflectionON", 0.0f, 1.0f},     {"Y", 0.5f, -0.5f},             {"RealTimeAuralization", 1.0f, 0.0f},
        {"Z", 2.0f, 4.0f},                {"PerformanceMode", 1.0f, 0.0f}, {"MasterGain", -6.0f, 0.0f},
        {"Clarity", 40.0f, 10.0f},        {"StereoWidth", 30.0f, 60.0f},  {"CoordinateSystem", 1.0f, 0.0f},
        {"Azimuth", -40.0f, 20.0f},       {"LfeGain", -12.0f, -3.0f},     {"Bypass", 1.0f, 0.0f},
    };
    // Two changes before each block, each parameter in turn to its other value, as JUCE's
    // wrappers pass automation that comes with a block.
    int visits[std::size(automations)] = {};
    int next = 0;
    const auto automate = [&] {
        for (int i = 0; i < 2; ++i, next = (next + 1) % int(std::size(automations))) {
            const auto& a = automations[next];
            test::hostSets(processor, a.key, visits[next]++ % 2 == 0 ? a.first : a.second);
        }
    };

    std::atomic<bool> done{false};
    std::thread audio([&] {
        juce::AudioBuffer<float> block(2, 512);
        juce::MidiBuffer midi;
        juce::Random noise(7);
        const auto play = [&](bool bypassed) {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                    block.setSample(c, s, 0.1f * (noise.nextFloat() - 0.5f));
            if (bypassed)
                processor.processBlockBypassed(block, midi);
            else
                processor.processBlock(block, midi);
        };
        // One unmeasured round first: the first block may touch what prepare left cold.
        for (std::size_t b = 0; b < std::size(automations); ++b) {
            automate();
            play(false);
        }
        onAudioThread = true;
        for (int b = 0; b < 240; ++b) {
            automate();
            processor.blocks.measure([&] { play(b % 40 == 39); });
            // Paced, so that the window's timers run in between as they would while playing.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        onAudioThread = false;
        done.store(true);
    });
    const bool finished = test::runMessageLoopUntil([&] { return done.load(); }, 60000);
    audio.join();
    ASSERT_TRUE(finished);

    // 240 blocks and two parameter changes before each: every change reached the processor.
    for (const auto* tally : {&processor.changes, &processor.blocks}) {
        const char* what = tally == &processor.blocks ? "blocks" : "parameter changes";
        EXPECT_EQ(tally->locks, 0u) << what << ", first lock taken at\n" << tally->firstLock;
        EXPECT_EQ(tally->allocations, 0u) << what;
    }
    EXPECT_EQ(processor.blocks.sections, 240u);
    EXPECT_EQ(processor.changes.sections, 480u);

    // The automation reached the window: its next tick shows the last values.
    test::runMessageLoop(100);
    window->timerCallback();
    EXPECT_FALSE(window->isRefreshPending());
    EXPECT_EQ(window->getPanel().roomMenu.getSelectedId(), 8); // room type 7
    editor.reset();
    processor.releaseResources();
}

#if defined(__SANITIZE_THREAD__)
constexpr bool threadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool threadSanitizer = true;
#else
constexpr bool threadSanitizer = false;
#endif
#else
constexpr bool threadSanitizer = false;
#endif

// The counter itself: it sees every kind of lock the plug-in's code could take, and only
// on the thread that counts.
TEST(LockCounter, CountsMutexesReadWriteAndSpinLocksOnItsOwnThreadOnly)
{
    std::mutex mutex;
    std::recursive_mutex recursive;
    std::timed_mutex timed;
    std::shared_mutex shared;
    juce::CriticalSection section;
    pthread_spinlock_t spin;
    pthread_spin_init(&spin, PTHREAD_PROCESS_PRIVATE);

    struct Case {
        const char* name;
        std::function<void()> lock;
    };
    const Case cases[] = {
        {"std::mutex", [&] { std::lock_guard<std::mutex> g(mutex); }},
        {"std::mutex try_lock", [&] { if (mutex.try_lock()) mutex.unlock(); }},
        {"std::recursive_mutex", [&] { std::lock_guard<std::recursive_mutex> g(recursive); }},
        {"std::shared_mutex exclusive", [&] { std::unique_lock<std::shared_mutex> g(shared); }},
        {"std::shared_mutex shared", [&] { std::shared_lock<std::shared_mutex> g(shared); }},
        {"std::shared_mutex try_lock_shared", [&] { if (shared.try_lock_shared()) shared.unlock_shared(); }},
        {"juce::CriticalSection", [&] { const juce::ScopedLock g(section); }},
        {"juce::MessageManager::isThisTheMessageThread",
         [&] { (void)juce::MessageManager::getInstance()->isThisTheMessageThread(); }},
        {"pthread spin lock", [&] { pthread_spin_lock(&spin); pthread_spin_unlock(&spin); }},
    };
    for (const Case& c : cases) {
        test::LockCounter counter;
        c.lock();
        const auto n = counter.count();
        EXPECT_EQ(n, 1u) << c.name;
        EXPECT_NE(counter.firstLockStack().find("pthread_"), std::string::npos) << c.name;
    }
    // ThreadSanitizer does not follow a timed try (pthread_mutex_clocklock) and reports the
    // unlock after it as one of an unlocked mutex.
    if (!threadSanitizer) {
        test::LockCounter counter;
        if (timed.try_lock_for(std::chrono::milliseconds(1)))
            timed.unlock();
        EXPECT_EQ(counter.count(), 1u) << "std::timed_mutex try_lock_for";
    }

    // Atomics are no locks, and another thread's locks are not this thread's.
    std::atomic<int> stage{0};
    std::thread other([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        {
            std::lock_guard<std::mutex> g(mutex);
        }
        stage.store(2);
    });
    {
        test::LockCounter counter;
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        const auto n = counter.count();
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(counter.firstLockStack().empty());
    }
    other.join();
    pthread_spin_destroy(&spin);
}

} // namespace
