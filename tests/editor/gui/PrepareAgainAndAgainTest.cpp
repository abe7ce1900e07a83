// A host that prepares again and again without a release between, while another of its
// threads automates structural parameters and switches the output format, its audio thread
// plays and the user opens and closes the window. Under ThreadSanitizer this is where a
// prepare that changes what a running engine build reads, or an editor touched from the
// wrong thread, shows up; without it the test still checks that the instance plays on.

#include "support/HostWrites.h"
#include "support/WindowProcessor.h"

#include "formats/OutputFormat.h"

#include <boost/interprocess/shared_memory_object.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace halvox;
using namespace std::chrono_literals;

TEST(PrepareAgainAndAgain, WhileRebuildsRunParametersChangeAndTheWindowOpensAndCloses)
{
    boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory");
    test::WindowProcessor processor;
    if (processor.folder.empty())
        GTEST_SKIP() << "HALVOX_TEST_DATA_DIR holds no data files";
    processor.prepare();

    // The host never prepares while its audio callback runs.
    std::mutex callbackLock;
    std::atomic<bool> stop{false};
    std::atomic<int> prepares{0};

    auto audio = std::async(std::launch::async, [&] {
        juce::AudioBuffer<float> buffer(2, 480);
        juce::MidiBuffer midi;
        int n = 0;
        while (!stop.load()) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                    buffer.setSample(c, i, std::sin(0.05f * static_cast<float>(n * 480 + i)) * 0.25f);
            {
                std::lock_guard<std::mutex> lock(callbackLock);
                processor.processBlock(buffer, midi);
            }
            ++n;
            std::this_thread::sleep_for(2ms);
        }
    });
    // Structural changes rebuild the engine on the manager's worker; the output format goes
    // to the parameter set directly, as a state load does.
    auto automation = std::async(std::launch::async, [&] {
        const float rooms[] = {3.0f, 10.0f, 25.0f, 40.0f};
        for (int i = 0; !stop.load(); ++i) {
            test::hostSets(processor, "VirtualAcoustics", rooms[i % 4]);
            test::hostSets(processor, "ReverbON", static_cast<float>(i % 3 != 0));
            test::hostSets(processor, "Azimuth", static_cast<float>((i * 17) % 360 - 180));
            if (i % 5 == 0)
                processor.getParameterSet().setOutputFormat(
                    velk::OutputFormat(i % 10 == 0 ? velk::IOutputFormat::Binaural : velk::IOutputFormat::Ambix1),
                    true);
            std::this_thread::sleep_for(3ms);
        }
    });
    auto preparing = std::async(std::launch::async, [&] {
        for (int i = 0; !stop.load(); ++i) {
            {
                std::lock_guard<std::mutex> lock(callbackLock);
                processor.prepareToPlay(48000, i % 2 == 0 ? 480 : 512);
            }
            ++prepares;
            std::this_thread::sleep_for(50ms);
        }
    });

    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        auto* editor = processor.openEditor();
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(120);
        processor.editorBeingDeleted(editor);
        delete editor;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    }
    stop.store(true);
    audio.wait();
    automation.wait();
    preparing.wait();
    EXPECT_GT(prepares.load(), 10);

    // The instance still plays: one more prepare, then a second of signal in and sound out.
    processor.prepareToPlay(48000, 512);
    EXPECT_TRUE(processor.getEngineReady().get());
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    double energy = 0.0;
    bool finite = true;
    for (int block = 0; block < 94; ++block) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, std::sin(0.05f * static_cast<float>(block * 512 + i)) * 0.25f);
        processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i) {
                const float s = buffer.getSample(c, i);
                finite = finite && std::isfinite(s);
                energy += double(s) * double(s);
            }
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(energy, 0.0);
    processor.releaseResources();
}

} // namespace
