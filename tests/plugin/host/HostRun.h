#pragma once

// The host test program runs every scenario in a child process of its own (a fresh module,
// fresh process-wide sets, its own view of the data folder): the parent starts it, the
// child loads the built VST3 through JUCE's VST3 hosting and writes what it saw.

#include <map>
#include <string>
#include <vector>

namespace halvox::hosttest {

struct Scenario {
    std::string name = "describe"; // describe, render, state; editor, standalone (on a virtual display)
    std::string optFolder;         // what the child sees as /opt ("": the machine's own)
    double sampleRate = 48000;
    int block = 480;
    int inputs = 2;
    int outputs = 2;
    int blocks = 40;
    bool bypass = false;
    long impulseAt = 6000; // render: an impulse of 0.5 on input channel 0 at this sample
    bool ramp = false;     // render: a ramp signal on every input channel instead of the impulse
    double scale = 1.0;    // editor: the window scale in the preferences file
    std::string picture;   // editor: where the first view goes as a PNG ("": nowhere)
    // editor: host writes made one after another, "name=normalised value" joined by "|"; the
    // view before them and after each goes into frames as 0.png, 1.png, ...
    std::string writes;
    std::string frames;
    int outputFormat = 2;  // nonfinite: the generic output format the instances are given
    int firstBlock = 0;    // a prepare with this block size before the one with block (0: none)
    bool garbage = false;  // render: output-only channels hold NaN, huge and subnormal values
};

// What a child reported: key=value lines, and for render the output, channel by channel.
struct Report {
    int exitCode = -1;
    std::map<std::string, std::string> values;
    std::vector<std::vector<float>> output;
    std::string log;

    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string get(const std::string& key) const
    {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

// The input the render scenario feeds, sample t of channel c.
float renderInput(const Scenario& s, int channel, long t);

// Runs the scenario in a child process and collects its report.
Report runScenario(const Scenario& scenario);

// Child side: parses the arguments after "--scenario" and runs it. Returns the exit code.
int runChild(int argc, char** argv);

} // namespace halvox::hosttest
