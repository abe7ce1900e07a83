/*
 * Checks which bus layouts the plug-in accepts, asking the same function under different wrapper
 * types. For VST3, standalone and undefined wrappers the answer depends on the two channel counts,
 * and a full grid is compared with a table of pairs built here by hand. For AAX it depends on the
 * channel sets themselves, so layouts with an accepted pair of counts can still be refused. For
 * AudioUnit the edition argument changes the answer. The tests share layoutOf, which turns two
 * channel sets into a layout, and keep no state between them.
 */
#include "plugin/BusLayoutSupport.h"
#include "plugin/BusLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Set = juce::AudioChannelSet;
using Layout = juce::AudioProcessor::BusesLayout;
using P = juce::AudioProcessor;

// A disabled set adds no bus, so zero channels is tested as an empty bus list and not as a bus
// without channels.
Layout layoutOf(const Set& input, const Set& output)
{
    Layout layout;
    if (!input.isDisabled())
        layout.inputBuses.add(input);
    if (!output.isDisabled())
        layout.outputBuses.add(output);
    return layout;
}

// Written out apart from the table under test, so that a slip in one shows against the other. Mono
// or stereo into 2 to 12 gives 22 pairs, into 14 and 16 gives 4, equal counts from 3 to 12 give
// 10, and 14 and 16 into themselves give 2: 38 in all. Neither 1 into 1 nor any 13 or 15 is among
// them.
std::set<std::pair<int, int>> acceptedVst3Pairs()
{
    std::set<std::pair<int, int>> pairs;
    for (int out = 2; out <= 12; ++out) {
        pairs.insert({1, out});
        pairs.insert({2, out});
    }
    for (int out : {14, 16}) {
        pairs.insert({1, out});
        pairs.insert({2, out});
    }
    for (int n = 3; n <= 12; ++n)
        pairs.insert({n, n});
    pairs.insert({14, 14});
    pairs.insert({16, 16});
    return pairs;
}

// The grid runs from 0 to 17, one past the largest accepted count, so refusals are checked at both
// ends. Three wrappers times two editions make six passes over it, which must all agree.
TEST(BusLayoutSupport, Vst3AcceptsExactlyTheThirtyEightPairs)
{
    const auto& pairs = halvox::acceptedChannelPairs();
    ASSERT_EQ(pairs.size(), 38u);
    const auto expected = acceptedVst3Pairs();
    ASSERT_EQ(expected.size(), 38u);
    int accepted = 0;
    for (auto wrapper : {P::wrapperType_VST3, P::wrapperType_Standalone, P::wrapperType_Undefined}) {
        for (int edition : {0, 1}) {
            for (int in = 0; in <= 17; ++in) {
                for (int out = 0; out <= 17; ++out) {
                    const auto layout = layoutOf(in ? Set::discreteChannels(in) : Set::disabled(),
                                                 out ? Set::discreteChannels(out) : Set::disabled());
                    const bool ok = halvox::isBusesLayoutSupported(layout, wrapper, edition, pairs);
                    EXPECT_EQ(ok, expected.count({in, out}) == 1) << in << " in, " << out << " out";
                    accepted += ok;
                }
            }
        }
    }
    // Ties the six passes to the total, 228 accepted layouts.
    EXPECT_EQ(accepted, 38 * 6);
}

// Sets of different types but equal counts must be treated alike: quadraphonic into LCRS passes as
// 4 into 4, and third-order ambisonic as 16 into 16. Thirteen discrete channels fail because 13 is
// in no pair.
TEST(BusLayoutSupport, Vst3CountsChannelsWhateverTheirTypes)
{
    const auto& pairs = halvox::acceptedChannelPairs();
    struct Case {
        Set in, out;
        bool ok;
    };
    for (const Case& c : {Case{Set::mono(), Set::ambisonic(3), true}, Case{Set::stereo(), Set::discreteChannels(13), false},
                          Case{Set::stereo(), Set::create7point1point6(), true}, Case{Set::quadraphonic(), Set::createLCRS(), true},
                          Case{Set::quadraphonic(), Set::stereo(), false}, Case{Set::stereo(), Set::mono(), false},
                          Case{Set::disabled(), Set::stereo(), false}, Case{Set::ambisonic(3), Set::ambisonic(3), true},
                          Case{Set::discreteChannels(13), Set::discreteChannels(13), false}})
        EXPECT_EQ(halvox::isBusesLayoutSupported(layoutOf(c.in, c.out), P::wrapperType_VST3, 0, pairs), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

// Pins the order of the list as well as its content, since sets are looked up by index here.
// Counts repeat, for example 4 at indices 1, 4 and 5, so the inner loop also compares each set
// with those before it.
TEST(BusLayoutSupport, AaxAcceptsTheTwentyFiveOutputSets)
{
    const auto& sets = halvox::acceptedOutputChannelSets();
    ASSERT_EQ(sets.size(), 25u);
    const std::vector<int> channels = {2, 4, 9, 16, 4, 4, 5, 7, 9, 6, 8, 10, 6, 7, 7, 9, 11, 8, 8, 10, 12, 13, 15, 14, 16};
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].size(), channels[i]) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(sets[i], sets[j]) << i << " repeats " << j;
    }
    EXPECT_EQ(sets[0], Set::stereo());
    EXPECT_EQ(sets[3], Set::ambisonic(3));
    EXPECT_EQ(sets[5], Set::createLCRS());
    EXPECT_EQ(sets[18], Set::create7point1SDDS());
    EXPECT_EQ(sets[24], Set::create9point1point6());

    // The hand-built sets are their neighbours without the LFE or without a pair of heights.
    auto without = [](Set s, std::initializer_list<Set::ChannelType> types) {
        // The set comes in by value, so channels are removed from a copy.
        for (auto t : types)
            s.removeChannel(t);
        return s;
    };
    EXPECT_EQ(sets[7], without(Set::create5point1point2(), {Set::LFE}));                                  // 5.0.2
    EXPECT_EQ(sets[8], without(Set::create5point1point4(), {Set::LFE}));                                  // 5.0.4
    // 9.1.6 has 16 channels; without the LFE and one pair of heights 13 are left, as in the count
    // list at index 21.
    EXPECT_EQ(sets[21], without(Set::create9point1point6(), {Set::LFE, Set::topSideLeft, Set::topSideRight})); // 9.0.4
    EXPECT_EQ(sets[22], without(Set::create9point1point6(), {Set::LFE}));                                 // 9.0.6
    EXPECT_EQ(sets[23], without(Set::create9point1point6(), {Set::topSideLeft, Set::topSideRight}));      // 9.1.4

    for (const auto& out : sets) {
        EXPECT_TRUE(halvox::isSupportedBusLayout(Set::mono(), out)) << out.getDescription();
        EXPECT_TRUE(halvox::isSupportedBusLayout(Set::stereo(), out)) << out.getDescription();
        // Quadraphonic input is refused even for outputs of four channels, although 4 into 4 is an
        // accepted pair by count.
        EXPECT_FALSE(halvox::isSupportedBusLayout(Set::quadraphonic(), out)) << out.getDescription();
    }
}

// Several refusals here have counts that the pairs table accepts: stereo into 8 discrete channels,
// first-order ambisonic into itself (4 into 4) and stereo into 7.1.6 (2 into 14). They fail only
// if the wrapper type makes the check look at the sets.
TEST(BusLayoutSupport, AaxChecksTheChannelSetsNotTheirCounts)
{
    const auto& pairs = halvox::acceptedChannelPairs();
    struct Case {
        Set in, out;
        bool ok;
    };
    for (const Case& c : {Case{Set::mono(), Set::create7point1point4(), true}, Case{Set::mono(), Set::createLCRS(), true},
                          Case{Set::stereo(), Set::discreteChannels(8), false}, Case{Set::stereo(), Set::discreteChannels(2), false},
                          Case{Set::discreteChannels(4), Set::stereo(), false}, Case{Set::ambisonic(1), Set::ambisonic(1), false},
                          Case{Set::stereo(), Set::create7point1point6(), false}, Case{Set::stereo(), Set::mono(), false},
                          Case{Set::disabled(), Set::stereo(), false}, Case{Set::stereo(), Set::create7point0SDDS(), false},
                          Case{Set::stereo(), Set::ambisonic(2), true}, Case{Set::stereo(), Set::ambisonic(4), false}})
        for (int edition : {0, 1})
            EXPECT_EQ(halvox::isBusesLayoutSupported(layoutOf(c.in, c.out), P::wrapperType_AAX, edition, pairs), c.ok)
                << c.in.getDescription() << " -> " << c.out.getDescription();
}

// Five channels into three is in no accepted pair, so edition 0 passing it shows that the table is
// not consulted there. Edition 1 refuses the same layout but still takes stereo into stereo.
TEST(BusLayoutSupport, AudioUnitKorvoTakesEverything)
{
    const auto& pairs = halvox::acceptedChannelPairs();
    const auto odd = layoutOf(Set::discreteChannels(5), Set::discreteChannels(3));
    EXPECT_TRUE(halvox::isBusesLayoutSupported(odd, P::wrapperType_AudioUnit, 0, pairs));
    EXPECT_FALSE(halvox::isBusesLayoutSupported(odd, P::wrapperType_AudioUnit, 1, pairs));
    EXPECT_TRUE(halvox::isBusesLayoutSupported(layoutOf(Set::stereo(), Set::stereo()), P::wrapperType_AudioUnit, 1, pairs));
}

} // namespace
