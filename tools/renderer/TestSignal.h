#pragma once

#include "AudioFile.h"

#include <cstdint>

namespace halvox::render {

// A mono signal that is easy to place by ear: groups of four short noise bursts, softly
// shaped, at -12 dBFS peak, the same on every run.
Audio testSignal(double seconds, double sampleRate);

// The frames testSignal makes for that length and rate.
std::uint64_t testSignalFrames(double seconds, double sampleRate);

} // namespace halvox::render
