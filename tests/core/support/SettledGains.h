#pragma once

#include "buffers/MultichannelBuffer.h"
#include "engine/Processors.h"

#include <cstdint>
#include <vector>

namespace halvox::test {

// The settled gain of every channel of a mono-in spatializer: the ramps settle on a block of
// silence, then an impulse reads the gains. (The flat filters pass an impulse's first sample
// exactly; a DC level through a shelf would carry its rounding.) The block must be longer than
// the ramps.
inline std::vector<float> settledGains(velk::ISpatializer& s, std::uint64_t channels, std::uint64_t block,
                                       velk::SpatializerDirection d, float gain = 1.0f, float lfeGain = 0.0f)
{
    s.setPosition(d, gain, lfeGain);
    std::vector<float> in(block, 0.0f);
    velk::MultichannelBuffer out(channels, block);
    s.process(velk::ChannelView{in.data(), in.size()}, out);
    in[0] = 1.0f;
    out.clear();
    s.process(velk::ChannelView{in.data(), in.size()}, out);
    std::vector<float> g(channels);
    for (std::uint64_t c = 0; c < channels; ++c)
        g[c] = out.getChannel(c)[0];
    return g;
}

} // namespace halvox::test
