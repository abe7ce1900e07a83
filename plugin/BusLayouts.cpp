#include "plugin/BusLayouts.h"

#include "plugin/HalvoxAudioProcessorBase.h"
#include "plugin/HostType.h"

namespace halvox {

const std::vector<ChannelPair>& acceptedChannelPairs()
{
    static const std::vector<ChannelPair> pairs = [] {
        std::vector<ChannelPair> p;
        for (std::int32_t outputs = 2; outputs <= 12; ++outputs) {
            p.emplace_back(1, outputs);
            p.emplace_back(2, outputs);
        }
        for (std::int32_t outputs : {14, 16}) {
            p.emplace_back(1, outputs);
            p.emplace_back(2, outputs);
        }
        for (std::int32_t n = 3; n <= 12; ++n)
            p.emplace_back(n, n);
        p.emplace_back(14, 14);
        p.emplace_back(16, 16);
        return p;
    }();
    return pairs;
}

juce::AudioProcessor::BusesProperties HalvoxAudioProcessorBase::createBusesProperties(int edition)
{
    const auto host = getPluginHostType();
    juce::AudioChannelSet output;
    // Ardour widens a stereo track to a wider default and its panner then spreads the
    // channels so that the master hears little of outputs 1 and 2: it starts stereo too.
    if (host.isAbletonLive() || host.isFruityLoops() || host.isCubase() || host.isNuendo() || host.isArdour())
        output = juce::AudioChannelSet::stereo();
    else
        output = juce::AudioChannelSet::ambisonic(edition == 0 ? 3 : 1);
    return juce::AudioProcessor::BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", output, true);
}

} // namespace halvox
