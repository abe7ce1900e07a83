#pragma once

#include "engine/Processors.h"

#include <cstdint>
#include <memory>

namespace halvox::velk {

// A linear gain ramp from a start gain to a target gain. The gain moves before it is
// applied and reaches the target one step early; then it stays there.
class Fade : public IFade {
public:
    Fade(std::int64_t lengthMs, std::uint64_t sampleRate, float startGain, float targetGain);

    void process(MultichannelBuffer& buffer) override;
    float getStep() const override { return step; }

private:
    const bool fadingIn;
    float current;
    const float target;
    const float step;
};

class FadeFactory : public IFadeFactory {
public:
    void create(std::unique_ptr<IFade>& out, const std::int64_t& lengthMs, std::uint64_t sampleRate, float startGain,
                float targetGain) const override;
};

} // namespace halvox::velk
