#pragma once

#include "plugin/HalvoxAudioProcessor.h"

#include <stdexcept>

namespace halvox::test {

// The host parameter of a state key ("Occlusion").
inline juce::RangedAudioParameter& parameterByKey(HalvoxAudioProcessor& processor, const juce::String& key)
{
    for (const auto& k : processor.getParameterKeys())
        if (k.key == key)
            return *k.parameter;
    throw std::runtime_error("no parameter " + key.toStdString());
}

// As a host writes it, in the parameter's own units.
inline void hostSets(HalvoxAudioProcessor& processor, const juce::String& key, float value)
{
    auto& p = parameterByKey(processor, key);
    p.setValueNotifyingHost(p.convertTo0to1(value));
}

} // namespace halvox::test
