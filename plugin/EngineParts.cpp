#include "plugin/HalvoxAudioProcessor.h"

namespace halvox {

// The shipped processor factories are not part of this build yet: without them every
// engine build fails, the engine-ready flag stays false and the output silent.
EngineParts createEngineParts() { return {}; }

} // namespace halvox
