// Room responses as the reverb reads them: entries, gains and lengths per room type and rate,
// zero stuffing at the higher rates, partitions per block size, and the response written for
// a room size.

#include "binaural/FixedRampProcessor.h"
#include "data/DataFileExceptions.h"
#include "reverb/ReverbFilter.h"
#include "reverb/ReverbImpulseResponse.h"
#include "reverb/RoomSizeEnvelope.h"

#include "reverb/ReverbFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace halvox::velk {
namespace {

using testing::FakeFileReader;
using VA = VirtualAcoustics;

// fileFrames counts frames at fileRate and frames counts them at rate, so their ratio is the
// stuffing factor: 81533 frames at 48 kHz become 163066 at 96 kHz, a factor of 2. Where both rates
// are equal, the counts are equal too.
struct LoadCase {
    VA::Type type;
    double rate;
    std::int32_t fileRate;
    int entry;
    float gain;
    std::uint64_t fileFrames; // read from the file
    std::uint64_t frames;     // held at the running rate
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by type and rate
// instead of dumping the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << "type " << c.type << " at " << c.rate; }

class ReverbImpulseResponseLoads : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ReverbImpulseResponseLoads, ReadsItsEntryAndBringsItToTheRate)
{
    const LoadCase c = GetParam();
    FakeFileReader reader;
    ReverbImpulseResponse response(reader);
    response.load(c.rate, c.fileRate, c.type, "/data/HVXdata51x.dat");

    EXPECT_EQ(reader.path, "/data/HVXdata51x.dat");
    EXPECT_EQ(reader.numEntries, 60);
    EXPECT_EQ(reader.entry, c.entry);
    // Two samples are read per frame because the channels are interleaved: samples 2j and 2j + 1
    // of the entry become left and right of frame j.
    EXPECT_EQ(reader.count, 2 * c.fileFrames);
    // The buffer size and the loop below rest on this length, so a mismatch has to end the test
    // here.
    ASSERT_EQ(response.getNumFrames(), c.frames);

    // Loaded frame j lands on frame j x q; the frames between stay silent.
    const std::uint64_t q = c.frames / std::max<std::uint64_t>(c.fileFrames, 1);
    // Four spare frames follow the response, so a write past its end hits the marker below instead
    // of memory outside the buffer.
    MultichannelBuffer buffer(2, c.frames + 4);
    buffer.getChannel(0)[c.frames] = 7.0f;
    response.fill(buffer);
    // The expected samples count up from 1, so loaded frame 3 is 7 x gain on the left and 8 x gain
    // on the right; with q = 2 it sits at frame 6. For an entry without frames q becomes 0, but
    // then the body, which divides by q, does not run.
    for (std::uint64_t j = 0; j < c.frames; ++j) {
        const bool loaded = j % q == 0;
        const float left = loaded ? c.gain * static_cast<float>(2 * (j / q) + 1) : 0.0f;
        const float right = loaded ? c.gain * static_cast<float>(2 * (j / q) + 2) : 0.0f;
        ASSERT_EQ(buffer.getChannel(0)[j], left) << "frame " << j;
        ASSERT_EQ(buffer.getChannel(1)[j], right) << "frame " << j;
    }
    EXPECT_EQ(buffer.getChannel(0)[c.frames], 7.0f) << "frames beyond the response are not touched";
}

// The last case is a value one past StringPlate: it must yield entry 0, gain 0 and no frames
// rather than fail. DirectSignal and ReflectionsOnly share the one-frame entry 11, which is why
// the test of unique entries starts at ConcertHall1.
INSTANTIATE_TEST_SUITE_P(
    Rooms, ReverbImpulseResponseLoads,
    ::testing::Values(LoadCase{VA::ConcertHall1, 44100, 44100, 30, 0.0336f, 74908, 74908},
                      LoadCase{VA::ConcertHall1, 48000, 48000, 30, 0.0336f, 81533, 81533},
                      LoadCase{VA::ConcertHall1, 96000, 48000, 30, 0.0336f, 81533, 163066},
                      LoadCase{VA::ConcertHall1, 192000, 48000, 30, 0.0336f, 81533, 326132},
                      LoadCase{VA::Car1, 44100, 44100, 20, 0.037648f, 3763, 3763},
                      LoadCase{VA::Car1, 24000, 24000, 20, 0.037648f, 2048, 2048},
                      LoadCase{VA::Car2, 176400, 44100, 52, 0.21612f, 3763, 15052},
                      LoadCase{VA::Warehouse, 88200, 44100, 22, 0.0418852f, 202350, 404700},
                      LoadCase{VA::StringPlate, 48000, 48000, 50, 0.0121f, 127377, 127377},
                      LoadCase{VA::DirectSignal, 48000, 48000, 11, 0.0135f, 1, 1},
                      LoadCase{VA::ReflectionsOnly, 24000, 24000, 11, 0.0135f, 1, 1},
                      LoadCase{static_cast<VA::Type>(48), 48000, 48000, 0, 0.0f, 0, 0}));

// Entries 15 to 60 each serve exactly one room type.
TEST(ReverbImpulseResponse, EveryRoomHasAnEntryOfItsOwn)
{
    // Sized 61 so that entry 60 is a valid index; slots 0 to 14 stay unused.
    std::vector<int> users(61, 0);
    for (int t = VA::ConcertHall1; t <= VA::StringPlate; ++t) {
        const auto e = reverbResponseEntryFor(static_cast<VA::Type>(t));
        // Both bounds are asserted, not just expected, because the entry indexes the vector right
        // after.
        ASSERT_GE(e.entry, 15) << "type " << t;
        ASSERT_LE(e.entry, 60) << "type " << t;
        ++users[static_cast<std::size_t>(e.entry)];
        EXPECT_GT(e.gain, 0.0f);
    }
    for (int entry = 15; entry <= 60; ++entry)
        EXPECT_EQ(users[static_cast<std::size_t>(entry)], 1) << "entry " << entry;
}

// The response of a room type through the filter, from a file of all-one samples.
struct FilterRig {
    // The sample function has to be in place before the filter is made, since constructing the
    // filter already loads the response: path and length can be checked without any further call.
    FilterRig(VA::Type type, double rate, std::uint64_t blockSize, std::string folder = "/data")
        : folder(std::move(folder))
    {
        reader.sample = [](std::uint64_t) { return 1.0f; };
        // The parameter was moved from and hides the member of the same name, so the member must
        // be reached through this.
        filter = std::make_unique<ReverbFilter>(rate, blockSize, std::make_unique<ReverbImpulseResponse>(reader),
                                                this->folder, type, FixedRampProcessorFactory());
        // One block more than the padded length. ConcertHall1 at 48 kHz with blocks of 512 has 160
        // partitions, so the buffer holds 161 x 512 = 82432 frames and 899 of them lie beyond the
        // 81533 of the response.
        buffer = MultichannelBuffer(2, (filter->getNumPartitions() + 1) * blockSize);
        // With every file sample at one, a written frame is simply this gain times the envelope.
        gain = reverbResponseEntryFor(type).gain;
    }

    // Declared before the filter, so it is destroyed after it and the response never outlives the
    // reader it was given.
    FakeFileReader reader;
    std::string folder;
    std::unique_ptr<ReverbFilter> filter;
    MultichannelBuffer buffer;
    float gain = 0.0f;
};

// frames is the length at the running rate, after stuffing; partitions is that length divided by
// blockSize, rounded up.
struct LengthCase {
    VA::Type type;
    double rate;
    std::uint64_t blockSize;
    const char* file;
    std::uint64_t frames;
    std::uint64_t partitions;
    std::int32_t upsampling;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << "type " << c.type << " at " << c.rate << " B " << c.blockSize;
}

class ReverbFilterLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ReverbFilterLengths, PartitionsCoverTheResponse)
{
    const LengthCase c = GetParam();
    FilterRig rig(c.type, c.rate, c.blockSize);
    // The file follows the rate family: 44.1, 88.2 and 176.4 kHz share one file, 48, 96 and 192
    // kHz another, and 24 kHz has its own.
    EXPECT_EQ(rig.reader.path, std::string("/data/") + c.file);
    EXPECT_EQ(rig.filter->getNumFrames(), c.frames);
    EXPECT_EQ(rig.filter->getNumPartitions(), c.partitions);
    EXPECT_EQ(rig.filter->getPaddedLength(), c.partitions * c.blockSize);
    EXPECT_EQ(rig.filter->getUpsamplingFactor(), c.upsampling);
}

// Rounding up is what the counts pin down: 81533 / 512 = 159.2 gives 160 partitions, while 4096 /
// 512 is exactly 8 and must not gain a ninth.
INSTANTIATE_TEST_SUITE_P(
    Rates, ReverbFilterLengths,
    ::testing::Values(LengthCase{VA::ConcertHall1, 48000, 512, "HVXdata511.dat", 81533, 160, 1},
                      LengthCase{VA::ConcertHall1, 44100, 512, "HVXdata510.dat", 74908, 147, 1},
                      LengthCase{VA::ConcertHall1, 96000, 512, "HVXdata511.dat", 163066, 319, 2},
                      LengthCase{VA::ConcertHall1, 192000, 512, "HVXdata511.dat", 326132, 637, 4},
                      LengthCase{VA::ConcertHall1, 88200, 64, "HVXdata510.dat", 149816, 2341, 2},
                      LengthCase{VA::Warehouse, 192000, 512, "HVXdata511.dat", 880980, 1721, 4},
                      LengthCase{VA::Warehouse, 48000, 64, "HVXdata511.dat", 220245, 3442, 1},
                      LengthCase{VA::Car1, 48000, 512, "HVXdata511.dat", 4096, 8, 1},
                      LengthCase{VA::Car1, 44100, 512, "HVXdata510.dat", 3763, 8, 1},
                      LengthCase{VA::Car1, 44100, 256, "HVXdata510.dat", 3763, 15, 1},
                      LengthCase{VA::Car1, 24000, 256, "HVXdata512.dat", 2048, 8, 1},
                      LengthCase{VA::Car2, 176400, 1024, "HVXdata510.dat", 15052, 15, 4},
                      LengthCase{VA::SmallRoom, 24000, 32, "HVXdata512.dat", 10795, 338, 1}));

TEST(ReverbFilter, RefusesAnUnsupportedRate)
{
    // The exception leaves the rig's constructor, because the rate is rejected while the filter is
    // being built.
    EXPECT_THROW(FilterRig(VA::ConcertHall1, 22050, 512), SampleRateNotSupportedException);
}

TEST(ReverbFilter, ReportsAMissingDataFile)
{
    // The plain FileReader stands here instead of the fake, so that the path is really looked up
    // on disk.
    FileReader reader;
    const std::string folder = "/nonexistent/halvox";
    EXPECT_THROW(ReverbFilter(48000, 512, std::make_unique<ReverbImpulseResponse>(reader), folder, VA::ConcertHall1,
                              FixedRampProcessorFactory()),
                 WavNotReadableException);
}

// Frame j of both channels against gain x envelope row at j's column; rows < 0 mean no
// envelope. The last 15 frames carry the ramp and are checked on their own.
void expectEnvelope(const FilterRig& rig, int row)
{
    const std::uint64_t n = rig.filter->getNumFrames();
    // Each column is probed at its centre, which keeps clear of rounding at the column borders:
    // with 81533 frames column 0 is read at frame 407 and column 99 at frame 81125.
    for (std::size_t column = 0; column < 100; ++column) {
        const auto j = static_cast<std::uint64_t>((static_cast<double>(column) + 0.5) * static_cast<double>(n) / 100.0);
        // Short responses reach the ramp with their last column: at 2048 frames column 99 is
        // centred on frame 2037, and 2037 + 15 is past the end, so it is skipped.
        if (j + 15 >= n)
            continue;
        const float g = row < 0 ? 1.0f : roomSizeEnvelope[static_cast<std::size_t>(row)][column];
        ASSERT_FLOAT_EQ(rig.buffer.getChannel(0)[j], rig.gain * g) << "column " << column;
        ASSERT_FLOAT_EQ(rig.buffer.getChannel(1)[j], rig.gain * g) << "column " << column;
    }
}

struct RoomSizeCase {
    float roomSize;
    int row; // -1: the whole response
};

class ReverbFilterRoomSizes : public ::testing::TestWithParam<RoomSizeCase> {};

TEST_P(ReverbFilterRoomSizes, ShortenTheResponseWithTheirEnvelopeRow)
{
    FilterRig rig(VA::ConcertHall1, 48000, 512);
    rig.filter->updateResponse(rig.buffer, GetParam().roomSize);
    // The first update counts as a change whatever the size, since nothing has been written yet.
    EXPECT_TRUE(rig.filter->hasChanged());
    expectEnvelope(rig, GetParam().row);
}

// The rows fit (roomSize - 50) x 2 rounded down: 62.5 gives 25, 99.9 gives 99 and 50.4 gives 0.
// From 100 on no row applies and the response keeps its full level.
INSTANTIATE_TEST_SUITE_P(Rows, ReverbFilterRoomSizes,
                         ::testing::Values(RoomSizeCase{100.0f, -1}, RoomSizeCase{120.0f, -1},
                                           RoomSizeCase{99.9f, 99}, RoomSizeCase{75.0f, 50},
                                           RoomSizeCase{62.5f, 25}, RoomSizeCase{50.4f, 0},
                                           RoomSizeCase{50.0f, 0},
                                           // Below the control's range: the smallest room, not a negative row.
                                           RoomSizeCase{40.0f, 0}, RoomSizeCase{-1000.0f, 0}));

TEST(ReverbFilter, EndsTheResponseWithARampAndSilence)
{
    FilterRig rig(VA::ConcertHall1, 48000, 512);
    // Both channels start at 9 so that a frame the filter fails to write cannot pass for silence.
    std::fill(rig.buffer.getChannel(0), rig.buffer.getChannel(0) + rig.buffer.getNumFrames(), 9.0f);
    std::fill(rig.buffer.getChannel(1), rig.buffer.getChannel(1) + rig.buffer.getNumFrames(), 9.0f);
    rig.filter->updateResponse(rig.buffer, 100.0f);

    const std::uint64_t n = rig.filter->getNumFrames();
    for (std::uint64_t c = 0; c < 2; ++c) {
        const float* x = rig.buffer.getChannel(c);
        // Frame n - 16 is the last at full level. The next one drops to a quarter, and the divisor
        // grows by 4 per frame until frame n - 1 holds gain / 60.
        EXPECT_FLOAT_EQ(x[n - 16], rig.gain);
        for (std::uint64_t k = 1; k <= 15; ++k)
            EXPECT_FLOAT_EQ(x[n - 16 + k], rig.gain / (4.0f * static_cast<float>(k))) << "ramp sample " << k;
        for (std::uint64_t j = n; j < rig.buffer.getNumFrames(); ++j)
            ASSERT_EQ(x[j], 0.0f) << "frame " << j;
    }
}

TEST(ReverbFilter, RewritesOnlyWhenTheRoomSizeChanges)
{
    FilterRig rig(VA::ConcertHall1, 48000, 512);
    rig.filter->updateResponse(rig.buffer, 80.0f);
    EXPECT_TRUE(rig.filter->hasChanged());

    // A marker no response could contain: it survives only if the second call with the same size
    // writes nothing here.
    rig.buffer.getChannel(0)[100] = 5.0f;
    rig.filter->updateResponse(rig.buffer, 80.0f);
    EXPECT_FALSE(rig.filter->hasChanged());
    EXPECT_EQ(rig.buffer.getChannel(0)[100], 5.0f) << "an unchanged room size leaves the buffer alone";

    // Going back to the full size must restore full level, so the filter has to work from its
    // stored response and not from the already shortened buffer.
    rig.filter->updateResponse(rig.buffer, 100.0f);
    EXPECT_TRUE(rig.filter->hasChanged());
    expectEnvelope(rig, -1);
}

// Responses padded to fewer than 4096 frames are written like every other one: the car rooms
// at 24 kHz, or at 44.1 kHz with small blocks, must not fall silent.
TEST(ReverbFilter, WritesShortResponses)
{
    struct Short {
        VA::Type type;
        double rate;
        std::uint64_t blockSize;
    };
    // The block size decides whether a response is short: Car1 at 44.1 kHz pads its 3763 frames to
    // 15 x 256 = 3840, but blocks of 512 would make it 4096.
    for (const Short s : {Short{VA::Car1, 24000, 512}, Short{VA::Car2, 24000, 64}, Short{VA::Car1, 44100, 256}}) {
        FilterRig rig(s.type, s.rate, s.blockSize);
        ASSERT_LT(rig.filter->getPaddedLength(), 4096u);
        rig.filter->updateResponse(rig.buffer, 100.0f);
        expectEnvelope(rig, -1);
        // The second size on the same filter shows that short responses are also rewritten on a
        // change, here with row 50.
        rig.filter->updateResponse(rig.buffer, 75.0f);
        expectEnvelope(rig, 50);
    }
}

} // namespace
} // namespace halvox::velk

namespace halvox::velk {
namespace {

// A response written a range at a time, as a long reverb renews it, is the response written at
// once: envelope columns, ramp and silence included, wherever the ranges meet.
TEST(ReverbFilter, WritesTheSameResponseInRanges)
{
    // The steps place the seams differently: 18944 is a whole number of blocks, 1000 and 4097 are
    // not, and 81526 puts a seam inside the final ramp, which covers frames 81518 to 81532.
    for (const std::uint64_t step : {512u * 37u, 1000u, 4097u, 81533u - 7u}) {
        FilterRig whole(VA::ConcertHall1, 48000, 512);
        FilterRig ranges(VA::ConcertHall1, 48000, 512);
        // A varying signal makes a shifted or repeated range visible, which the all-one samples of
        // the rig would hide.
        whole.reader.sample = ranges.reader.sample = [](std::uint64_t i) { return std::sin(0.001f * i); };
        // The rig's filter has already loaded the ones, so both filters are built again to read
        // the sine. Rate and block size are unchanged, so the buffers still fit.
        whole.filter = std::make_unique<ReverbFilter>(48000, 512, std::make_unique<ReverbImpulseResponse>(whole.reader),
                                                      whole.folder, VA::ConcertHall1, FixedRampProcessorFactory());
        ranges.filter = std::make_unique<ReverbFilter>(48000, 512,
                                                       std::make_unique<ReverbImpulseResponse>(ranges.reader),
                                                       ranges.folder, VA::ConcertHall1, FixedRampProcessorFactory());
        // Size 68 selects row 36, so the envelope takes part in the comparison. The ranges written
        // next go straight to writeResponse without an updateResponse, and the last range ends
        // past the buffer for every step, so the write has to stop at the buffer's end.
        whole.filter->updateResponse(whole.buffer, 68.0f);
        for (std::uint64_t first = 0; first < ranges.buffer.getNumFrames(); first += step)
            ranges.filter->writeResponse(ranges.buffer, 68.0f, first, first + step);
        // Exact equality is asked for: a frame's value may not depend on the range it was written
        // in.
        for (std::uint64_t c = 0; c < 2; ++c)
            for (std::uint64_t j = 0; j < whole.buffer.getNumFrames(); ++j)
                ASSERT_EQ(ranges.buffer.getChannel(c)[j], whole.buffer.getChannel(c)[j])
                    << "step " << step << " frame " << j;
    }
}

} // namespace
} // namespace halvox::velk
