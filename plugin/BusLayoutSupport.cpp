/*
 * Decides whether a proposed bus layout is accepted. The wrapper type picks the route: AAX
 * compares exact speaker sets, while the count route sees only how many channels go in and out, so
 * two sets of equal size look the same to it. The table of sets is a local static that is filled
 * during static initialisation; later queries only search it from front to back.
 */
#include "plugin/BusLayoutSupport.h"

#include <algorithm>

namespace halvox {

namespace {

using Set = juce::AudioChannelSet;

// The sets JUCE 7.0.5 has no factory for, in JUCE's own channel types.
Set create5point0point2()
{
    // A set has no order of its own: JUCE keeps channels by type, so rearranging this list would
    // not change the channel order.
    return Set::channelSetWithChannels({Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround,
                                        Set::topSideLeft, Set::topSideRight});
}

Set create5point0point4()
{
    return Set::channelSetWithChannels({Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround,
                                        Set::topFrontLeft, Set::topFrontRight, Set::topRearLeft, Set::topRearRight});
}

Set create9point0point4()
{
    // Nine ear-level channels and four on top make 13, a count that acceptedChannelPairs() leaves
    // out, so only the comparison of sets can accept this layout.
    return Set::channelSetWithChannels({Set::left, Set::right, Set::centre, Set::leftSurroundSide,
                                        Set::rightSurroundSide, Set::leftSurroundRear, Set::rightSurroundRear,
                                        Set::wideLeft, Set::wideRight, Set::topFrontLeft, Set::topFrontRight,
                                        Set::topRearLeft, Set::topRearRight});
}

Set create9point1point4()
{
    return Set::channelSetWithChannels({Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide,
                                        Set::rightSurroundSide, Set::leftSurroundRear, Set::rightSurroundRear,
                                        Set::wideLeft, Set::wideRight, Set::topFrontLeft, Set::topFrontRight,
                                        Set::topRearLeft, Set::topRearRight});
}

Set create9point0point6()
{
    return Set::channelSetWithChannels({Set::left, Set::right, Set::centre, Set::leftSurroundSide,
                                        Set::rightSurroundSide, Set::leftSurroundRear, Set::rightSurroundRear,
                                        Set::wideLeft, Set::wideRight, Set::topFrontLeft, Set::topFrontRight,
                                        Set::topSideLeft, Set::topSideRight, Set::topRearLeft, Set::topRearRight});
}

// Built while the module loads, before any processor exists.
[[maybe_unused]] const auto& outputSetsAtLoad = acceptedOutputChannelSets();

} // namespace

const std::vector<juce::AudioChannelSet>& acceptedOutputChannelSets()
{
    // The search is by equality of sets, not by size: quadraphonic, LCRS and first-order ambisonic
    // all have four channels, yet each needs its own entry.
    static const std::vector<Set> sets{
        Set::stereo(),
        Set::ambisonic(1),
        Set::ambisonic(2),
        Set::ambisonic(3),
        Set::quadraphonic(),
        Set::createLCRS(),
        Set::create5point0(),
        create5point0point2(),
        create5point0point4(),
        Set::create5point1(),
        Set::create5point1point2(),
        Set::create5point1point4(),
        Set::create6point0(),
        Set::create6point1(),
        Set::create7point0(),
        Set::create7point0point2(),
        Set::create7point0point4(),
        Set::create7point1(),
        Set::create7point1SDDS(),
        Set::create7point1point2(),
        Set::create7point1point4(),
        create9point0point4(),
        create9point0point6(),
        create9point1point4(),
        Set::create9point1point6(),
    };
    return sets;
}

bool isSupportedBusLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    // A disabled input is an empty set and equals neither of these, so it is refused too.
    if (input != Set::mono() && input != Set::stereo())
        return false;
    const auto& sets = acceptedOutputChannelSets();
    return std::find(sets.begin(), sets.end(), output) != sets.end();
}

bool isBusesLayoutSupported(const juce::AudioProcessor::BusesLayout& layout,
                            juce::AudioProcessor::WrapperType wrapperType, int edition,
                            const std::vector<ChannelPair>& acceptedPairs)
{
    if (wrapperType == juce::AudioProcessor::wrapperType_AAX)
        return isSupportedBusLayout(layout.getMainInputChannelSet(), layout.getMainOutputChannelSet());
    if (wrapperType == juce::AudioProcessor::wrapperType_AudioUnit && edition == 0)
        return true;
    // With the list from acceptedChannelPairs(), stereo to 5.1 gives {2, 6} and passes, while {3,
    // 4} fails, because above two inputs only equal counts are listed.
    const ChannelPair pair{layout.getMainInputChannels(), layout.getMainOutputChannels()};
    return std::find(acceptedPairs.begin(), acceptedPairs.end(), pair) != acceptedPairs.end();
}

} // namespace halvox
