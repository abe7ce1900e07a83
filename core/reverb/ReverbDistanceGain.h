#pragma once

namespace halvox::velk {

// The reverb's distance law: 1 up to 15 m, then falling to silence at about 37 m.
float reverbDistanceGain(float distance, float scale);

} // namespace halvox::velk
