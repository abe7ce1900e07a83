#pragma once

#include "engine/Processors.h"
#include "templates/Sleep.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

namespace halvox::velk {

// Runs the old and the new engine side by side and blends linearly from old to new over
// the cross-fade length. A disposal task of its own drops the old engine once the blend is
// over, so the old engine is never destroyed on the audio thread. Calls carry at most B
// frames.
class XFadedEngine : public IEngine {
public:
    XFadedEngine(std::shared_ptr<IEngine> oldEngine, std::unique_ptr<IEngine> newEngine, std::uint64_t blockSize,
                 double sampleRate, std::int64_t lengthMs, std::unique_ptr<tamb::ISleep> sleep,
                 std::function<void()> onStart, const IFadeFactory& fadeFactory);
    ~XFadedEngine() override;

    XFadedEngine(const XFadedEngine&) = delete;
    XFadedEngine& operator=(const XFadedEngine&) = delete;

    void process(const MultichannelBuffer& input, MultichannelBuffer& output) override;
    std::uint64_t getNumOutputChannels() const override;

    // For the engine manager's worker, so that engines never pile up behind blends that no
    // one hears. abandon: while the blend has not played a block, hands out the old engine
    // and from then on plays it alone (empty when the blend started or has no old engine).
    // restore: undoes an abandon (a rebuild that failed). isBlending: the blend has started
    // and its disposal task has not dropped the old engine yet.
    std::shared_ptr<IEngine> abandon();
    void restore();
    bool isBlending() const;

private:
    enum Phase : int { unheard, playing, abandoned };

    void dispose();

    std::atomic<std::shared_ptr<IEngine>> oldEngine;
    MultichannelBuffer oldOutput;
    std::unique_ptr<IEngine> newEngine;
    float step = 1.0f;
    std::atomic<float> progress{1.0f}; // the new engine's weight; written by the audio thread only
    std::unique_ptr<tamb::ISleep> sleep;
    std::future<void> disposal;
    std::atomic<bool> active{true};
    std::function<void()> onStart;
    bool started = false;
    std::atomic<int> phase{unheard};
    const std::int64_t lengthMs;
};

} // namespace halvox::velk
