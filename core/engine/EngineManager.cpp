#include "engine/EngineManager.h"

#include "engine/XFadedEngine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace halvox::velk {

namespace {
// Half an internal block in microseconds, at least 1 and at most the longest poll: a
// prepare at a rate of 0 or 1 (which fails) must not leave changes waiting for days. A rate
// that is no rate (negative, NaN; that prepare fails too) polls at the longest interval
// rather than every microsecond.
std::int64_t halfBlockMicros(std::uint64_t blockSize, double sampleRate)
{
    if (!(sampleRate > 0.0))
        return EngineManager::maxPollIntervalMicros;
    const double micros = 1'000'000.0 / sampleRate * static_cast<double>(blockSize) * 0.5;
    if (!(micros >= 1.0))
        return 1;
    return static_cast<std::int64_t>(std::min(micros, double(EngineManager::maxPollIntervalMicros)));
}

// More channels than any output format or accepted input layout has.
constexpr std::uint64_t maxChunkChannels = 64;

// Channels offset..offset+frames-1 of a buffer, viewed through a pointer array of the caller.
MultichannelBuffer chunkOf(const MultichannelBuffer& buffer, std::array<float*, maxChunkChannels>& pointers,
                           std::uint64_t offset, std::uint64_t frames)
{
    const auto channels = std::min(buffer.getNumChannels(), maxChunkChannels);
    for (std::uint64_t c = 0; c < channels; ++c)
        pointers[c] = buffer.getChannel(c) + offset;
    return MultichannelBuffer::borrow(pointers.data(), channels, frames);
}
} // namespace

EngineManager::EngineManager(std::unique_ptr<IEngineFactory> factory, IParameterSet& parameters)
    : factory(std::move(factory)), parameters(parameters)
{
    worker = std::async(std::launch::async, [this] { work(); });
    parameters.addReloadListener(this);
}

EngineManager::~EngineManager()
{
    parameters.removeReloadListener(this);
    {
        // Cleared under the mutex, so the worker cannot miss it between its check and its wait;
        // a rebuild in progress finishes first.
        std::lock_guard<std::mutex> lock(mutex);
        running.store(false);
    }
    wakeWorker.notify_all();
    worker.wait();
    current.store(nullptr);
    retired.clear();
    factory.reset();
}

void EngineManager::prepare(std::uint64_t b, double rate, std::uint64_t inputs, std::string dataFolder)
{
    Shape wanted{b, rate, inputs, std::move(dataFolder)};
    bool wasRequested = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pollIntervalMicros.store(halfBlockMicros(b, rate));
        // The engine below is built from the values the set holds from now on, so a change
        // raised earlier (say, before the first prepare) needs no rebuild of its own.
        wasRequested = reloadRequested.exchange(false);
        // Ends the wait the worker is in, which may have been timed by another interval.
        ++prepares;
        wakeWorker.notify_all();
    }

    // Built without the mutex: a rebuild on the worker goes on meanwhile and is thrown away
    // when this engine is published.
    std::unique_ptr<IEngine> engine;
    try {
        factory->create(engine, wanted.blockSize, wanted.sampleRate, wanted.inputChannels, wanted.dataFolder);
    } catch (...) {
        std::shared_ptr<IEngine> dropped;
        std::vector<std::shared_ptr<IEngine>> unheard;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const bool sameShape = wanted.blockSize == shape.blockSize && wanted.sampleRate == shape.sampleRate &&
                                   wanted.inputChannels == shape.inputChannels;
            // An engine built for another block size, rate or input count would play wrong:
            // keep it only when nothing of that changed, and then with the change it still owes.
            if (!sameShape) {
                prepared.store(false);
                dropped = current.exchange(nullptr);
                unheard.swap(retired);
                shape = std::move(wanted);
                blockSize.store(shape.blockSize);
            } else if (wasRequested) {
                reloadRequested.store(true);
            }
        }
        throw;
    }

    std::shared_ptr<IEngine> previous;
    std::vector<std::shared_ptr<IEngine>> unheard;
    {
        std::lock_guard<std::mutex> lock(mutex);
        shape = std::move(wanted);
        blockSize.store(shape.blockSize);
        previous = current.exchange(std::shared_ptr<IEngine>(std::move(engine)));
        unheard.swap(retired);
        prepared.store(true);
    }
    // The engines replaced go here, on the preparing thread, outside the mutex.
}

void EngineManager::release()
{
    std::shared_ptr<IEngine> previous;
    std::vector<std::shared_ptr<IEngine>> unheard;
    {
        std::lock_guard<std::mutex> lock(mutex);
        prepared.store(false);
        previous = current.exchange(nullptr);
        unheard.swap(retired);
    }
}

void EngineManager::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    if (muted.load() || !prepared.load()) {
        output.clear();
        return;
    }
    std::shared_ptr<IEngine> engine = current.load();
    if (!engine) {
        output.clear();
        return;
    }

    const auto frames = input.getNumFrames();
    const std::uint64_t blockSize = this->blockSize.load();
    if (frames <= blockSize) {
        engine->process(input, output);
        return;
    }
    // A host block beyond its announced maximum: the engines take at most B frames a
    // call, so it goes through in pieces of B (both views carry the same frame count).
    const auto total = std::min(frames, output.getNumFrames());
    std::array<float*, maxChunkChannels> inputPointers{};
    std::array<float*, maxChunkChannels> outputPointers{};
    for (std::uint64_t offset = 0; offset < total; offset += blockSize) {
        const auto n = std::min(blockSize, total - offset);
        const MultichannelBuffer in = chunkOf(input, inputPointers, offset, n);
        MultichannelBuffer out = chunkOf(output, outputPointers, offset, n);
        engine->process(in, out);
    }
}

void EngineManager::setMuted(bool value) { muted.store(value); }

void EngineManager::onReloadRequired() { reloadRequested.exchange(true); }

void EngineManager::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (running.load()) {
        const auto interval = pollIntervalMicros.load();
        if (interval <= 0) {
            // Not prepared yet: nothing to poll for.
            wakeWorker.wait(lock, [this] { return !running.load() || pollIntervalMicros.load() > 0; });
            continue;
        }
        if (!retired.empty()) {
            auto gone = takeUnheardRetired();
            lock.unlock();
            gone.clear(); // destroyed here, outside the mutex
            lock.lock();
        }
        if (reloadRequested.exchange(false) && prepared.load())
            rebuild(lock);
        const auto seen = prepares;
        wakeWorker.wait_for(lock, std::chrono::microseconds(interval),
                            [this, seen] { return !running.load() || prepares != seen; });
    }
}

void EngineManager::rebuild(std::unique_lock<std::mutex>& lock)
{
    // At most the playing pair and one engine waiting to be heard exist at any time: a new
    // engine replaces a blend that has not played a block yet (hosts that stop calling
    // process while changes go on), and waits while a blend is being heard, until its old
    // engine is gone.
    std::shared_ptr<IEngine> playing = current.load();
    std::shared_ptr<IEngine> from = playing;
    auto* blend = dynamic_cast<XFadedEngine*>(playing.get());
    bool replacesBlend = false;
    if (blend != nullptr) {
        if (std::shared_ptr<IEngine> old = blend->abandon()) {
            from = std::move(old);
            replacesBlend = true;
        } else if (blend->isBlending()) {
            reloadRequested.store(true); // one pending rebuild, from the values at its time
            return;
        }
    }
    // The shape of the engine it takes over from, copied: a prepare may replace it meanwhile.
    const Shape built = shape;

    std::unique_ptr<IEngine> crossfaded;
    bool failed = false;
    lock.unlock();
    try {
        factory->createCrossfaded(crossfaded, std::move(from), built.blockSize, built.sampleRate, built.inputChannels,
                                  built.dataFolder);
    } catch (...) {
        failed = true; // the running engine stays; the worker keeps serving later changes
    }
    lock.lock();

    if (current.load() != playing) {
        // A prepare or release replaced the engine this one would take over from. The change
        // is owed to the engine that replaced it, if that was built before the change.
        if (prepared.load())
            reloadRequested.store(true);
        lock.unlock();
        crossfaded.reset(); // destroyed here, outside the mutex, with what it took over
        playing.reset();
        lock.lock();
        return;
    }
    if (failed) {
        if (replacesBlend)
            blend->restore();
        return;
    }
    current.store(std::shared_ptr<IEngine>(std::move(crossfaded)));
    if (replacesBlend)
        retired.push_back(std::move(playing));
}

std::vector<std::shared_ptr<IEngine>> EngineManager::takeUnheardRetired()
{
    // An engine taken out of service may still be in the audio thread's hands for one block;
    // it is destroyed by the worker once no one else holds it, never on the audio thread.
    std::vector<std::shared_ptr<IEngine>> gone;
    for (auto it = retired.begin(); it != retired.end();) {
        if (it->use_count() == 1) {
            gone.push_back(std::move(*it));
            it = retired.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

} // namespace halvox::velk
