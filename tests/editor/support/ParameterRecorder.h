#pragma once

#include "plugin/HalvoxAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

namespace halvox::test {

// What the host hears from a processor: "begin Key", "value Key", "end Key", by state key.
class ParameterRecorder : public juce::AudioProcessorListener {
public:
    explicit ParameterRecorder(HalvoxAudioProcessor& p) : processor(p)
    {
        for (const auto& k : p.getParameterKeys())
            keys[k.parameter->getParameterIndex()] = k.key.toStdString();
        processor.addListener(this);
    }
    ~ParameterRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { add("value", index); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { add("begin", index); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { add("end", index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    // The events so far, cleared.
    std::vector<std::string> take()
    {
        auto out = std::move(events);
        events.clear();
        return out;
    }

    // Consecutive "value K" entries folded into one, for drags whose step count is free.
    static std::vector<std::string> folded(const std::vector<std::string>& in)
    {
        std::vector<std::string> out;
        for (const auto& e : in)
            if (out.empty() || out.back() != e || e.rfind("value ", 0) != 0)
                out.push_back(e);
        return out;
    }

private:
    void add(const char* what, int index) { events.push_back(std::string(what) + " " + keys[index]); }

    HalvoxAudioProcessor& processor;
    std::map<int, std::string> keys;
    std::vector<std::string> events;
};

} // namespace halvox::test
