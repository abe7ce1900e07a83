/*
 * Builds a processor whose engine parts are fakes steered from the test. The parts callback given
 * to the base class makes a SwitchableProcessorFactory bound to the test's Controls, and each
 * direct path it is asked for passes through check() before the fake builds it. The test and the
 * factory share that one Controls object, which therefore has to outlive the processor.
 */
#pragma once

// A processor built as createPluginFilter builds it, but with the data folder and the
// per-format processor factories handed in, so that its audio path can be measured.

#include "plugin/BusLayouts.h"
#include "plugin/HalvoxAudioProcessor.h"

#include "data/DataFileFixtures.h"
#include "engine/EngineFakes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/interprocess/shared_memory_object.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace halvox::test {

// Direct paths from the engine fakes that can be told to fail or to take their time.
class SwitchableProcessorFactory : public FakeProcessorFactory {
public:
    // Atomics, so a test can change the switches or read the count while another thread is
    // building a direct path.
    struct Controls {
        std::atomic<bool> fail{false};
        std::atomic<int> delayMs{0};
        // Direct paths of both kinds, counted once they pass the failure switch and the delay,
        // just before the fake builds them.
        std::atomic<int> built{0};
    };

    explicit SwitchableProcessorFactory(Controls& c) : controls(c) {}

    void createBinauralProcessor(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                                 Snapshot snapshot, const velk::ISpatialParameterSetView& view,
                                 const boost::any& clarity, const velk::IHrir& hrir) const override
    {
        // Comes first, so a forced failure leaves out as the caller passed it.
        check();
        FakeProcessorFactory::createBinauralProcessor(out, b, rate, std::move(snapshot), view, clarity, hrir);
    }
    void createAmbixProcessor(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                              Snapshot snapshot, const velk::ISpatialParameterSetView& view,
                              std::size_t hrirLength) const override
    {
        check();
        FakeProcessorFactory::createAmbixProcessor(out, b, rate, std::move(snapshot), view, hrirLength);
    }

private:
    // Const like its callers, yet able to count, since constness does not reach through the
    // reference to Controls.
    void check() const
    {
        // Thrown before the delay and the count: a failed attempt neither waits nor shows up in
        // built.
        if (controls.fail)
            throw std::runtime_error("direct path failed");
        // Read once, so the value tested is the value slept for even if the test changes it
        // meanwhile.
        if (const int ms = controls.delayMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ++controls.built;
    }
    Controls& controls;
};

// The folder is set after the base constructor returns, and until then a virtual call would reach
// the base class's getDataDirectory, so the folder counts only from then on.
class TestProcessor : public HalvoxAudioProcessor {
public:
    TestProcessor(int edition, std::string folder, SwitchableProcessorFactory::Controls& controls)
        : HalvoxAudioProcessor("Halvox Korvo 2", &acceptedChannelPairs(), edition,
                               edition == 1 ? static_cast<const RoomDictionary*>(&velk::roomTypeDictionaryTesso)
                                            : static_cast<const RoomDictionary*>(&velk::roomTypeDictionary),
                               nullptr,
                               [&controls] {
                                   // Every call makes new parts, but all of them share the same
                                   // controls.
                                   EngineParts parts;
                                   parts.spatialProcessorFactory =
                                       std::make_unique<SwitchableProcessorFactory>(controls);
                                   parts.reverbFilterFactory = std::make_unique<FakeReverbFilterFactory>();
                                   return parts;
                               }),
          folder(std::move(folder))
    {
    }

    std::string folder;

protected:
    std::string getDataDirectory() const override { return folder; }
};

// A data folder with the 48 kHz HRIR file only: 44.1 kHz and 24 kHz have no data.
struct DataFolder {
    // The temporary folder is a member, so it exists before this body runs although it is declared
    // below.
    DataFolder() { writeCodedHrirFile(temp.str(), '1', 48000, 139); }
    TempFolder temp;
};

// A named segment can outlive the process that made it, so one left by an earlier run could leak
// into a test. Removing one that does not exist just returns false.
inline void removeHeadRotationSegment() { boost::interprocess::shared_memory_object::remove("HalvoxSharedMemory"); }

} // namespace halvox::test
