#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvox {

// The editor's menu and the saved state use generic output-format identifiers. The Logic
// and GarageBand hosts, the Avid AAX host and the Nuendo host want some loudspeaker
// layouts in their own channel order; the parameter set then holds that host's variant.
// Both ask the host detection on every call; under other hosts they are the identity.

// Generic identifier -> the identifier to store in the parameter set.
int toHostOutputFormat(int generic);
// Stored identifier -> the generic identifier to show or save.
int fromHostOutputFormat(int stored);

// The same for a given host.
int toHostOutputFormat(int generic, const juce::PluginHostType& host);
int fromHostOutputFormat(int stored, const juce::PluginHostType& host);

} // namespace halvox
