#include "reverb/ReverbImpulseResponse.h"

#include <stdexcept>

namespace halvox::velk {

void ReverbImpulseResponse::load(double, std::int32_t, VirtualAcoustics::Type, const std::string&)
{
    throw std::logic_error("Room responses cannot be read in this build");
}

void ReverbImpulseResponse::fill(MultichannelBuffer& buffer) const
{
    const auto frames = getNumFrames();
    if (buffer.getNumChannels() < 2 || buffer.getNumFrames() < frames)
        return;
    for (std::uint64_t j = 0; j < frames; ++j) {
        buffer.getChannel(0)[j] = gain * samples[2 * j];
        buffer.getChannel(1)[j] = gain * samples[2 * j + 1];
    }
}

} // namespace halvox::velk
