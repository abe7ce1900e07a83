/*
 * Pins down what a numeric format id means: its channel count, its kind and, for speaker layouts,
 * the record behind it. OutputFormat accepts any integer and answers unknown ids with two channels
 * and no kind, while the name, LFE and speaker lookups throw for ids without a layout record. The
 * lookups read shared tables, so one test queries them from several threads. The last test
 * compares layout variants that share a name but differ in channel order or in the data of their
 * virtual speakers.
 */
#include "formats/OutputFormat.h"
#include "formats/SpeakerLayouts.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace halvox::velk;
using halvox::test::messageOf;

namespace {
// Expected answers for one id. The rows are filled by position, so a change in field order
// silently changes what each flag is compared with.
struct Queries {
    int id;
    bool ambix, layout, lfe, ambisonics, stereo, binaural;
    std::uint64_t channels;
};
} // namespace

TEST(OutputFormat, QueriesPerFormat)
{
    // Ids 4 to 6 and 7 to 9 have 4, 9 and 16 channels, which is (order + 1)² for orders 1 to 3.
    // Both groups are Ambisonics, but only the first is ambiX.
    const Queries cases[] = {
        {2, false, false, false, false, false, true, 2},
        {4, true, false, false, true, false, false, 4},
        {5, true, false, false, true, false, false, 9},
        {6, true, false, false, true, false, false, 16},
        {7, false, false, false, true, false, false, 4},
        {8, false, false, false, true, false, false, 9},
        {9, false, false, false, true, false, false, 16},
        {11, false, false, false, false, true, false, 2},
        {21, false, true, false, false, false, false, 4},
        {27, false, true, true, false, false, false, 6},
        {33, false, true, false, false, false, false, 7},
        {46, false, true, true, false, false, false, 14},
        {61, false, true, false, false, false, false, 13},
        {70, false, true, true, false, false, false, 16},
    };
    for (const auto& c : cases) {
        const OutputFormat f(c.id);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(f.getFormat(), c.id);
        EXPECT_EQ(f.isAmbix(), c.ambix);
        EXPECT_EQ(f.isSpeakerLayout(), c.layout);
        EXPECT_EQ(f.hasLfe(), c.lfe);
        EXPECT_EQ(f.isAmbisonics(), c.ambisonics);
        EXPECT_EQ(f.isStereo(), c.stereo);
        EXPECT_EQ(f.isBinaural(), c.binaural);
        EXPECT_EQ(f.numChannels(), c.channels);
        // Asks again through the interface, which must reach the same implementation.
        const IOutputFormat& i = f;
        EXPECT_EQ(i.numChannels(), c.channels);
    }
    EXPECT_EQ(OutputFormat().getFormat(), IOutputFormat::Binaural);
    static_assert(sizeof(IOutputFormat::Format) == 4);
}

TEST(OutputFormat, UnknownIdsAnswerTwoChannelsAndNoLayout)
{
    // 47 is the one gap in the layout ids and 71 lies just past the last; negative and very large
    // ids must get the fallback too.
    std::vector<int> unknown{0, 1, 3, 10, 47, 71, 99, -1, 1000};
    for (int id = 12; id <= 20; ++id)
        unknown.push_back(id);
    for (const int id : unknown) {
        const OutputFormat f(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(f.numChannels(), 2u);
        EXPECT_EQ(f.numChannels(), 2u); // asking twice answers the same
        EXPECT_FALSE(f.isSpeakerLayout());
        EXPECT_FALSE(f.hasLfe());
        EXPECT_FALSE(f.isAmbisonics());
        EXPECT_FALSE(f.isBinaural());
        EXPECT_FALSE(f.isStereo());
        EXPECT_EQ(channelCountOfNonLayoutFormat(id), 2u);
    }
    // Unknown ids did not turn into entries that change known answers.
    EXPECT_EQ(OutputFormat(6).numChannels(), 16u);
    EXPECT_EQ(OutputFormat(8).numChannels(), 9u);
}

TEST(OutputFormat, ConcurrentQueriesOfUnknownAndKnownIdsAgree)
{
    // The shared map is read-only: many threads asking at once, unknown ids included, must
    // not race (a lookup that inserted would corrupt the map or show under the sanitizers).
    std::vector<std::thread> threads;
    // One slot per thread, so the counters need no lock. With std::vector<bool> neighbouring slots
    // could share a byte and race.
    std::vector<int> wrong(8, 0);
    // t is captured by value because the loop variable changes while the threads are running.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                // 7 and 80 share no factor, so 80 steps visit each id from 0 to 79 once, and 2000
                // steps do so 25 times. The threads start at different offsets and so tend to ask
                // for different ids at the same moment.
                const int id = (i * 7 + t) % 80;
                const auto n = OutputFormat(id).numChannels();
                if (n == 0)
                    ++wrong[t];
                if (id == 5 && n != 9)
                    ++wrong[t];
            }
        });
    // The joins must come before wrong is read, and destroying a thread that is still joinable
    // would end the program.
    for (auto& th : threads)
        th.join();
    for (const int w : wrong)
        EXPECT_EQ(w, 0);
}

TEST(SpeakerLayoutLookups, MissingRecordsThrowUnsupportedFormat)
{
    // 2, 4, 9 and 11 are valid output formats but not speaker layouts; they must fail here just as
    // the unknown ids do.
    for (const int id : {0, 2, 4, 9, 11, 20, 47, 71}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(isSpeakerLayoutFormat(id));
        EXPECT_EQ(findSpeakerLayout(id), nullptr);
        EXPECT_EQ(messageOf([id] { speakerLayoutName(id); }), "unsupported format");
        EXPECT_EQ(messageOf([id] { speakerLayoutHasLfe(id); }), "unsupported format");
        EXPECT_EQ(messageOf([id] { speakerLayoutSpeakers(id); }), "unsupported format");
    }
}

TEST(SpeakerLayoutLookups, NamesAndLfe)
{
    // Two ids share the name "Quad", so a name does not identify a layout; only the id does.
    EXPECT_EQ(speakerLayoutName(22), "Quad");
    EXPECT_EQ(speakerLayoutName(52), "Quad");
    EXPECT_EQ(speakerLayoutName(51), "LCRS");
    EXPECT_EQ(speakerLayoutName(46), "13.1");
    for (const int id : {21, 33, 61})
        EXPECT_FALSE(speakerLayoutHasLfe(id)) << id;
    for (const int id : {27, 46})
        EXPECT_TRUE(speakerLayoutHasLfe(id)) << id;
    // The LFE channel of 5.1 ITU is channel 3; of its Logic variant channel 5.
    EXPECT_EQ(speakerLayoutSpeakers(27)[3].type, LayoutSpeaker::Lfe);
    EXPECT_EQ(speakerLayoutSpeakers(49)[5].type, LayoutSpeaker::Lfe);
}

TEST(SpeakerLayoutLookups, HostVariants)
{
    // 40 and 60 have the same speakers and triangles. What differs is the order in which the
    // virtual speaker lists its neighbours.
    const auto& a = *findSpeakerLayout(40);
    const auto& b = *findSpeakerLayout(60);
    ASSERT_EQ(a.speakers.size(), b.speakers.size());
    for (std::size_t i = 0; i < a.speakers.size(); ++i) {
        EXPECT_EQ(a.speakers[i].type, b.speakers[i].type);
        EXPECT_EQ(a.speakers[i].position.getAzimuth(), b.speakers[i].position.getAzimuth());
        EXPECT_EQ(a.speakers[i].position.getElevation(), b.speakers[i].position.getElevation());
    }
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (std::size_t t = 0; t < a.triangles.size(); ++t)
        for (std::size_t v = 0; v < 3; ++v) {
            EXPECT_EQ(a.triangles[t].vertices[v].kind, b.triangles[t].vertices[v].kind);
            EXPECT_EQ(a.triangles[t].vertices[v].index, b.triangles[t].vertices[v].index);
        }
    ASSERT_EQ(a.virtualSpeakers.size(), 1u);
    ASSERT_EQ(b.virtualSpeakers.size(), 1u);
    // Unequal as lists but equal as sets: a cleanup that sorted the lists or merged the two
    // records would fail here.
    EXPECT_NE(a.virtualSpeakers[0].speakers, b.virtualSpeakers[0].speakers);
    EXPECT_EQ(std::set<std::uint64_t>(a.virtualSpeakers[0].speakers.begin(), a.virtualSpeakers[0].speakers.end()),
              std::set<std::uint64_t>(b.virtualSpeakers[0].speakers.begin(), b.virtualSpeakers[0].speakers.end()));
    // Indexes are channel numbers. Channel 3 is the LFE and 6 to 9 are the raised speakers, which
    // is why they are absent.
    EXPECT_EQ(a.virtualSpeakers[0].speakers, (std::vector<std::uint64_t>{0, 2, 1, 5, 4, 11, 10}));

    // 68 keeps nine speakers at ear level where 43 has five plus four above.
    auto countEarLevel = [](int id) {
        int n = 0;
        // Adds the condition as 0 or 1. The type test matters because the LFE also has elevation 0
        // and would be counted.
        for (const auto& s : speakerLayoutSpeakers(id))
            n += s.type == LayoutSpeaker::Regular && s.position.getElevation() == 0.0f;
        return n;
    };
    EXPECT_EQ(countEarLevel(68), 9);
    EXPECT_EQ(countEarLevel(43), 5);

    const auto& l58 = *findSpeakerLayout(58);
    ASSERT_EQ(l58.virtualSpeakers.size(), 1u);
    EXPECT_EQ(l58.virtualSpeakers[0].position.getElevation(), -90.0f);
    // This layout has its LFE on channel 7, so its ear-level speakers are channels 0 to 6. The
    // order is pinned here too.
    EXPECT_EQ(l58.virtualSpeakers[0].speakers, (std::vector<std::uint64_t>{0, 4, 1, 3, 6, 2, 5}));
}
