#include "engine/XFadedEngine.h"

#include <algorithm>
#include <utility>

namespace halvox::velk {

XFadedEngine::XFadedEngine(std::shared_ptr<IEngine> old, std::unique_ptr<IEngine> fresh, std::uint64_t blockSize,
                           double sampleRate, std::int64_t lengthMs, std::unique_ptr<tamb::ISleep> sleep,
                           std::function<void()> onStart, const IFadeFactory& fadeFactory)
    : lengthMs(lengthMs)
{
    if (old)
        oldOutput.setSize(old->getNumOutputChannels(), blockSize);
    oldEngine.store(std::move(old));
    newEngine = std::move(fresh);

    std::unique_ptr<IFade> fade;
    fadeFactory.create(fade, lengthMs, static_cast<std::uint64_t>(sampleRate), 1.0f, 0.0f);
    step = fade->getStep();
    progress.store(step);

    this->sleep = std::move(sleep);
    this->onStart = std::move(onStart);
    if (oldEngine.load())
        disposal = std::async(std::launch::async, [this] { dispose(); });
}

XFadedEngine::~XFadedEngine()
{
    active.store(false);
    sleep->wake();
    onStart = nullptr;
    if (disposal.valid())
        disposal.wait();
}

void XFadedEngine::dispose()
{
    while (active.load() && progress.load() < 1.0f)
        sleep->sleepFor(lengthMs);
    // The audio thread no longer touches the old engine or its block once progress is 1.
    std::shared_ptr<IEngine> old = oldEngine.exchange(nullptr);
    oldOutput.setSize(0, 0);
    old.reset();
}

std::shared_ptr<IEngine> XFadedEngine::abandon()
{
    int expected = unheard;
    if (!phase.compare_exchange_strong(expected, abandoned))
        return nullptr;
    std::shared_ptr<IEngine> old = oldEngine.load();
    if (!old)
        phase.store(unheard);
    return old;
}

void XFadedEngine::restore()
{
    int expected = abandoned;
    phase.compare_exchange_strong(expected, unheard);
}

bool XFadedEngine::isBlending() const { return phase.load() == playing && oldEngine.load() != nullptr; }

void XFadedEngine::process(const MultichannelBuffer& input, MultichannelBuffer& output)
{
    if (!newEngine)
        return;

    int current = phase.load();
    if (current == unheard) {
        // The first block decides: played from now on, or already given up by the worker.
        if (phase.compare_exchange_strong(current, playing))
            current = playing;
    }
    if (current == abandoned) {
        // A block that took this engine just before the worker replaced it: the old engine
        // alone, as the engine that replaces this one continues it.
        std::shared_ptr<IEngine> old = oldEngine.load();
        std::uint64_t written = 0;
        if (old) {
            old->process(input, output);
            written = old->getNumOutputChannels();
        }
        for (std::uint64_t c = written; c < output.getNumChannels(); ++c)
            std::fill(output.getChannel(c), output.getChannel(c) + output.getNumFrames(), 0.0f);
        return;
    }

    // The old engine reads the input before the new one and writes only its own block,
    // so input and output may be the same memory.
    bool oldRan = false;
    if (progress.load() < 1.0f) {
        std::shared_ptr<IEngine> old = oldEngine.load();
        if (old) {
            old->process(input, oldOutput);
            oldRan = true;
            if (!started) {
                started = true;
                if (onStart)
                    onStart();
            }
        } else {
            progress.store(1.0f);
        }
    }

    newEngine->process(input, output);

    if (!oldRan)
        return;
    float g = progress.load();
    const auto frames = output.getNumFrames();
    const auto channels = output.getNumChannels();
    const auto oldChannels = oldOutput.getNumChannels();
    for (std::uint64_t i = 0; i < frames && g < 1.0f; ++i) {
        for (std::uint64_t c = 0; c < channels; ++c) {
            float& sample = output.getChannel(c)[i];
            sample = c < oldChannels ? g * sample + (1.0f - g) * oldOutput.getChannel(c)[i] : g * sample;
        }
        g += step;
    }
    progress.store(g);
}

std::uint64_t XFadedEngine::getNumOutputChannels() const { return newEngine ? newEngine->getNumOutputChannels() : 0; }

} // namespace halvox::velk
