#pragma once

#include "AudioFile.h"

namespace halvox::render {

// A mono signal that is easy to place by ear: groups of four short noise bursts, softly
// shaped, at -12 dBFS peak, the same on every run.
Audio testSignal(double seconds, double sampleRate);

} // namespace halvox::render
