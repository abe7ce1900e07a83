#pragma once

#include "HostRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvox::hosttest {

// The preferences file the plug-in reads its window scale from, in this process's HOME.
void writeScaleFactor(double scale);

// Opens the plug-in's window on the display, reports its size and whether it opens again
// after closing; the first view as a PNG, and the view after each of the scenario's host
// writes into its frames folder.
void runEditorScenario(juce::AudioPluginInstance& instance, const Scenario& scenario, juce::StringPairArray& out);

// Starts the Standalone application on this display and reports its window's size once it
// shows the editor; its view as a PNG.
void runStandaloneScenario(const juce::String& app, const juce::String& picture, juce::StringPairArray& out);

} // namespace halvox::hosttest
