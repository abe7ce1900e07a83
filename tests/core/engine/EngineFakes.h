/*
 * Replaces the signal processing around the engine with arithmetic simple enough to predict sample
 * by sample, and records how the pieces were requested. A test hands counters and call records to
 * the fake factories, which write to them on each create call and pass the Lifetimes on to their
 * products. Products count themselves through the Tracked base, together with a per-thread flag
 * that tells on which thread they died. The records are held by raw pointer and must outlive the
 * factories and products that use them; a null pointer turns recording off.
 */
#pragma once

// Small stand-ins for the per-format processors, the reverb filter and the HRIR set, so
// that the engine and its manager can be measured on their own.

#include "data/IHrir.h"
#include "engine/ISpatialProcessorFactory.h"
#include "engine/Processors.h"
#include "formats/OutputFormat.h"
#include "reverb/IReverbFilter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvox::test {

using velk::MultichannelBuffer;

// Marks the thread that plays the part of the host's audio thread.
inline thread_local bool onAudioThread = false;

// Marks the current thread for the length of a scope. The flag is thread-local, so the scope has
// to be created on the thread that plays the audio. The destructor sets the flag to false instead
// of restoring an earlier value, so scopes should not be nested.
struct AudioThreadScope {
    AudioThreadScope() { onAudioThread = true; }
    ~AudioThreadScope() { onAudioThread = false; }
};

// Counts products alive and products destroyed on the audio thread.
struct Lifetimes {
    // Atomic because engines may be built and destroyed on one thread while a test polls the
    // counters from another.
    std::atomic<int> alive{0};
    std::atomic<int> destroyed{0};
    // A subset of destroyed: such a product raises both counters.
    std::atomic<int> destroyedOnAudioThread{0};
};

// Used as a private base next to the interface a fake implements. A base is destroyed after the
// members of the derived class, so a product counts as gone only once what it owns has been
// destroyed.
class Tracked {
public:
    // A null pointer makes an untracked object, which lets the fakes be used without any counters.
    explicit Tracked(Lifetimes* lifetimes) : lifetimes(lifetimes)
    {
        if (lifetimes)
            ++lifetimes->alive;
    }
    ~Tracked()
    {
        if (!lifetimes)
            return;
        // alive drops before destroyed rises, so a thread that has seen the new destroyed count
        // also sees the lower alive count.
        --lifetimes->alive;
        ++lifetimes->destroyed;
        // Reads the flag of the thread that runs this destructor, whichever thread built the
        // object.
        if (onAudioThread)
            ++lifetimes->destroyedOnAudioThread;
    }
    // A copy would lower alive on destruction without ever having raised it, so copying is ruled
    // out.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

private:
    Lifetimes* lifetimes;
};

// Direct path: channel 0 of the input, times a gain, into output channel 0; output channel
// 1 (if any) gets the view's azimuth on every frame; the rest is zero.
class FakeDirectProcessor : public velk::ISpatialProcessor, Tracked {
public:
    // Keeps a reference to the view, not a copy, so the view must outlive the processor and later
    // changes to it are seen.
    FakeDirectProcessor(const velk::ISpatialParameterSetView& view, float gain, Lifetimes* lifetimes)
        : Tracked(lifetimes), view(view), gain(gain)
    {
    }

    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override
    {
        // Clearing comes first so that channels and frames not written below are zero. Input and
        // output must therefore not share memory, or the input would be wiped before it is read.
        output.clear();
        const auto frames = std::min(input.getNumFrames(), output.getNumFrames());
        if (input.getNumChannels() > 0 && output.getNumChannels() > 0)
            for (std::uint64_t i = 0; i < frames; ++i)
                output.getChannel(0)[i] = gain * input.getChannel(0)[i];
        if (output.getNumChannels() > 1 && markAzimuth) {
            // Read once per call, so all frames of a block carry the same azimuth even if the view
            // changes meanwhile.
            const float azimuth = view.getAzimuth();
            for (std::uint64_t i = 0; i < frames; ++i)
                output.getChannel(1)[i] = azimuth;
        }
    }

    // While this is off, output channel 1 stays at zero, which the latency test relies on.
    bool markAzimuth = false;

private:
    const velk::ISpatialParameterSetView& view;
    const float gain;
};

// Reverb: channel 0 of its input into the last output channel.
class FakeReverb : public velk::ISpatialProcessor, Tracked {
public:
    FakeReverb(std::unique_ptr<velk::IReverbFilter> filter, Lifetimes* lifetimes)
        : Tracked(lifetimes), filter(std::move(filter))
    {
    }

    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override
    {
        output.clear();
        // The count is unsigned, so the output needs at least one channel. With two channels the
        // reverb lands on index 1, apart from the direct signal on channel 0; with one channel
        // both use index 0.
        const auto last = output.getNumChannels() - 1;
        const auto frames = std::min(input.getNumFrames(), output.getNumFrames());
        for (std::uint64_t i = 0; i < frames; ++i)
            output.getChannel(last)[i] = input.getChannel(0)[i];
    }

private:
    // Owned but not used in process; it lives exactly as long as the reverb.
    std::unique_ptr<velk::IReverbFilter> filter;
};

// Leaves the samples as they are, so that any delay or gain measured at the output comes from
// elsewhere in the engine.
class IdentityInputStage : public velk::IInPlaceProcessor, Tracked {
public:
    explicit IdentityInputStage(Lifetimes* lifetimes) : Tracked(lifetimes) {}
    void process(MultichannelBuffer&) override {}
};

// What the engine asked the processor factory for.
struct FactoryCalls {
    // Guards the containers and the distance value below, since builds may run on a worker thread
    // while the test thread reads.
    std::mutex mutex;
    // Entry i here, in blockSizes and in sampleRates belongs to the same call, because note()
    // appends to all three under one lock.
    std::vector<std::string> operations; // in call order
    std::vector<std::uint64_t> blockSizes;
    std::vector<double> sampleRates;
    // snapshotFormats, hrirLengths and views get one entry per direct processor, so their indices
    // do not follow those of operations once an input stage or a reverb has been recorded.
    std::vector<velk::IOutputFormat::Format> snapshotFormats;
    std::vector<std::size_t> hrirLengths;
    // This list and inputChannelCounts get one entry per input stage.
    std::vector<bool> binauralFlags;
    std::vector<std::uint64_t> inputChannelCounts;
    // Addresses only, for checking that the very same object was passed on; they are not meant to
    // be dereferenced.
    std::vector<const void*> views;
    std::vector<const void*> clarityHolders;
    std::vector<const void*> hrirs;
    // Stays at -1 until a binaural reverb is built with a distance law, and returns to -1 if a
    // later one comes without.
    float distanceLawAt20m = -1.0f;

    // Takes the mutex itself. The mutex is not recursive, so a caller must not hold it yet.
    void note(const std::string& operation, std::uint64_t blockSize, double sampleRate)
    {
        std::lock_guard<std::mutex> lock(mutex);
        operations.push_back(operation);
        blockSizes.push_back(blockSize);
        sampleRates.push_back(sampleRate);
    }
    // Returns a copy made under the lock, so the caller can go through it while further builds are
    // recorded.
    std::vector<std::string> list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return operations;
    }
};

class FakeProcessorFactory : public velk::ISpatialProcessorFactory {
public:
    FakeProcessorFactory(FactoryCalls* calls = nullptr, Lifetimes* lifetimes = nullptr)
        : calls(calls), lifetimes(lifetimes)
    {
    }

    // The n-th direct processor built (from 0) fails.
    int failAtDirect = -1;
    // The direct processors write the view's azimuth to output channel 1.
    bool markAzimuth = false;
    // Gain of the direct processors.
    float directGain = 1.0f;

    void createBinauralProcessor(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                                 Snapshot snapshot, const velk::ISpatialParameterSetView& view,
                                 const boost::any& clarity, const velk::IHrir& hrir) const override
    {
        // Runs before out is touched: if it throws, the caller's pointer keeps its value. The 0
        // stands for the HRIR length, which this call does not receive; it gets the whole set
        // instead.
        direct("binaural", b, rate, *snapshot, view, 0);
        if (calls) {
            std::lock_guard<std::mutex> lock(calls->mutex);
            // Stores the address of the holder, not its content, so a test can tell a shared
            // holder from a copy.
            calls->clarityHolders.push_back(&clarity);
            calls->hrirs.push_back(&hrir);
        }
        out = makeDirect(view);
    }
    void createAmbixProcessor(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                              Snapshot snapshot, const velk::ISpatialParameterSetView& view,
                              std::size_t hrirLength) const override
    {
        // Unlike the binaural and speaker calls, this one and the FuMa one are given an HRIR
        // length, which is recorded as it came.
        direct("ambix", b, rate, *snapshot, view, hrirLength);
        out = makeDirect(view);
    }
    void createFumaProcessor(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                             Snapshot snapshot, const velk::ISpatialParameterSetView& view,
                             std::size_t hrirLength) const override
    {
        direct("fuma", b, rate, *snapshot, view, hrirLength);
        out = makeDirect(view);
    }
    void createSpeakerProcessor(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                                Snapshot snapshot, const velk::ISpatialParameterSetView& view) const override
    {
        direct("speaker", b, rate, *snapshot, view, 0);
        out = makeDirect(view);
    }
    void createBinauralReverb(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                              const velk::IReverbParameterView&, std::unique_ptr<velk::IReverbFilter> filter,
                              velk::ReverbDistanceLaw law) const override
    {
        if (calls) {
            calls->note("binauralReverb", b, rate);
            // Locked only after note() has returned and released the same mutex.
            std::lock_guard<std::mutex> lock(calls->mutex);
            // The law is evaluated at one point, because a callable cannot be compared directly.
            // The result identifies which law was passed in.
            calls->distanceLawAt20m = law ? law(20.0f, 1.0f) : -1.0f;
        }
        out = std::make_unique<FakeReverb>(std::move(filter), lifetimes);
    }
    void createAmbixReverb(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                           const velk::IParameterSet&, std::unique_ptr<velk::IReverbFilter> filter) const override
    {
        out = reverb("ambixReverb", b, rate, std::move(filter));
    }
    void createFumaReverb(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                          const velk::IParameterSet&, std::unique_ptr<velk::IReverbFilter> filter) const override
    {
        out = reverb("fumaReverb", b, rate, std::move(filter));
    }
    void createSpeakerReverb(std::unique_ptr<velk::ISpatialProcessor>& out, std::uint64_t b, double rate,
                             const velk::IParameterSet&, std::unique_ptr<velk::IReverbFilter> filter) const override
    {
        out = reverb("speakerReverb", b, rate, std::move(filter));
    }
    void createInputProcessor(std::unique_ptr<velk::IInPlaceProcessor>& out, std::uint64_t b, double rate,
                              std::uint64_t inputChannels, const velk::IInputParameterSetView&,
                              bool binaural) const override
    {
        if (calls) {
            calls->note("input", b, rate);
            std::lock_guard<std::mutex> lock(calls->mutex);
            calls->binauralFlags.push_back(binaural);
            calls->inputChannelCounts.push_back(inputChannels);
        }
        out = std::make_unique<IdentityInputStage>(lifetimes);
    }

private:
    // Shared first step of the four direct-path creators: fail if asked to, otherwise record the
    // call.
    void direct(const std::string& name, std::uint64_t b, double rate,
                const velk::IParameterSet::IReloadParameterSet& snapshot, const velk::ISpatialParameterSetView& view,
                std::size_t hrirLength) const
    {
        // The count advances only while failAtDirect is set, and only one build fails. With
        // failAtDirect = 1 the first call compares 0 and passes, the second compares 1 and throws,
        // and later ones pass again. The throw comes before recording, so a failed build leaves no
        // entry.
        if (failAtDirect >= 0 && directBuilt++ == failAtDirect)
            throw std::runtime_error("direct path failed");
        if (!calls)
            return;
        calls->note(name, b, rate);
        // A second, separate lock: note() has already let go of the mutex, and holding it across
        // that call would deadlock.
        std::lock_guard<std::mutex> lock(calls->mutex);
        calls->snapshotFormats.push_back(snapshot.getOutputFormat().getFormat());
        calls->hrirLengths.push_back(hrirLength);
        calls->views.push_back(&view);
    }

    // Common path of the ambix, FuMa and speaker reverbs. The binaural one stays apart because it
    // also records the distance law.
    std::unique_ptr<velk::ISpatialProcessor> reverb(const std::string& name, std::uint64_t b, double rate,
                                                    std::unique_ptr<velk::IReverbFilter> filter) const
    {
        if (calls)
            calls->note(name, b, rate);
        return std::make_unique<FakeReverb>(std::move(filter), lifetimes);
    }

    // Gain and azimuth marking are copied at build time, so changing them on the factory affects
    // only processors built afterwards.
    std::unique_ptr<velk::ISpatialProcessor> makeDirect(const velk::ISpatialParameterSetView& view) const
    {
        auto p = std::make_unique<FakeDirectProcessor>(view, directGain, lifetimes);
        p->markAzimuth = markAzimuth;
        return p;
    }

    FactoryCalls* calls;
    Lifetimes* lifetimes;
    // Mutable because the create methods are const in the interface but still have to count their
    // calls.
    mutable int directBuilt = 0;
};

// Reports a single partition and no changes, and leaves the buffers it is given untouched.
class FakeReverbFilter : public velk::IReverbFilter, Tracked {
public:
    explicit FakeReverbFilter(Lifetimes* lifetimes) : Tracked(lifetimes) {}
    void updateResponse(MultichannelBuffer&, float) override {}
    std::uint64_t getNumPartitions() const override { return 1; }
    std::int32_t getUpsamplingFactor() const override { return 1; }
    bool hasChanged() const override { return false; }
    void writeResponse(MultichannelBuffer&, float, std::uint64_t, std::uint64_t) override {}
};

// Apart from the counter, the fields hold the latest create call only. They are plain values
// written after created rises, so read them once create has returned.
struct ReverbFilterCalls {
    std::atomic<int> created{0};
    double sampleRate = 0;
    std::uint64_t blockSize = 0;
    std::string dataFolder;
    velk::VirtualAcoustics::Type roomType = velk::VirtualAcoustics::DirectSignal;
    bool hadImpulseResponse = false;
};

class FakeReverbFilterFactory : public velk::IReverbFilterFactory {
public:
    explicit FakeReverbFilterFactory(ReverbFilterCalls* calls = nullptr, Lifetimes* lifetimes = nullptr)
        : calls(calls), lifetimes(lifetimes)
    {
    }
    // Makes create throw before anything is recorded or built, so created counts only calls that
    // got past this point.
    bool fail = false;

    void create(std::unique_ptr<velk::IReverbFilter>& out, double sampleRate, std::uint64_t blockSize,
                std::unique_ptr<velk::IReverbImpulseResponse> response, const std::string& dataFolder,
                velk::VirtualAcoustics::Type roomType) const override
    {
        if (fail)
            throw std::runtime_error("Wave file not readable");
        if (calls) {
            ++calls->created;
            calls->sampleRate = sampleRate;
            calls->blockSize = blockSize;
            calls->dataFolder = dataFolder;
            calls->roomType = roomType;
            // Only the presence of a response is noted. The object itself is not kept and goes
            // away with the parameter.
            calls->hadImpulseResponse = response != nullptr;
        }
        out = std::make_unique<FakeReverbFilter>(lifetimes);
    }

private:
    ReverbFilterCalls* calls;
    Lifetimes* lifetimes;
};

class FakeHrir : public velk::IHrir {
public:
    // Counts successful loads only: a failing load throws first and leaves this, lastRate and
    // lastFolder unchanged.
    std::atomic<int> loads{0};
    std::atomic<int> lastRate{0};
    std::string lastFolder;
    bool fail = false;

    void load(int sampleRate, const std::string& dataFolder) override
    {
        if (fail)
            throw std::runtime_error("Data files not found for the given sample rate");
        ++loads;
        lastRate = sampleRate;
        lastFolder = dataFolder;
    }
    int getUpsamplingFactor() const override { return 1; }
    // A fixed length, the same before and after load.
    std::size_t getHrirLength() const override { return 139; }
    void getHrir(MultichannelBuffer&, int, int) const override {}
};

// An engine whose output is a constant per channel (value + channel), for blend tests. It
// records the frame counts it was called with.
class ConstantEngine : public velk::IEngine, Tracked {
public:
    // largestCall may be shared by several engines, which then record one common maximum.
    ConstantEngine(float value, std::uint64_t channels, Lifetimes* lifetimes = nullptr,
                   std::atomic<std::uint64_t>* largestCall = nullptr)
        : Tracked(lifetimes), value(value), channels(channels), largestCall(largestCall)
    {
    }

    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override
    {
        const auto frames = input.getNumFrames();
        // Load and store are two steps, so the maximum is exact only while the engines sharing the
        // counter are called from one thread at a time.
        if (largestCall && frames > largestCall->load())
            largestCall->store(frames);
        // Writes only the engine's own channels and leaves further ones as they were: with 2
        // channels and an output of 9, channels 2 to 8 keep their content. The caller has to clear
        // them if they should be silent.
        for (std::uint64_t c = 0; c < std::min(channels, output.getNumChannels()); ++c)
            for (std::uint64_t i = 0; i < std::min(frames, output.getNumFrames()); ++i)
                output.getChannel(c)[i] = value + static_cast<float>(c);
    }
    std::uint64_t getNumOutputChannels() const override { return channels; }

    const float value;
    const std::uint64_t channels;

private:
    std::atomic<std::uint64_t>* largestCall;
};

} // namespace halvox::test
