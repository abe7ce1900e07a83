/*
 * Exercises the WAV reader on small files written into a temporary folder, from header fields and
 * sample scaling to the search for the data chunk and the refusal of damaged input. Most tests go
 * through parse, which uses a plain stream. The others hand the factory a stream subclass that
 * reports on, or alters, how the file is accessed.
 */
#include "DataFileFixtures.h"

#include "data/DataFileExceptions.h"
#include "data/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace halvox::velk;
using halvox::test::TempFolder;
using halvox::test::WavHeader;

namespace {

// Exceptions from the factory pass straight through, which the EXPECT_THROW checks below depend
// on.
std::unique_ptr<file::IWav> parse(const std::string& path)
{
    std::unique_ptr<file::IWav> wav;
    file::WavFactory().create(wav, path, std::make_unique<file::fstream>());
    return wav;
}

// A stream that forwards to a real one and remembers whether it was closed.
class TrackingStream : public file::fstream {
public:
    // The factory takes ownership of the stream, so the result goes to a flag owned by the test,
    // which must outlive the stream.
    explicit TrackingStream(bool* closedFlag) : closed(closedFlag) {}
    void close() override
    {
        *closed = true;
        file::fstream::close();
    }

private:
    bool* closed;
};

// Remembers the largest read asked of it.
class MeasuringStream : public file::fstream {
public:
    explicit MeasuringStream(std::int64_t* largestRead) : largest(largestRead) {}
    // The size is noted before forwarding, so a request counts even if the read then fails.
    void read(char* buffer, std::int64_t count) override
    {
        *largest = std::max(*largest, count);
        file::fstream::read(buffer, count);
    }

private:
    std::int64_t* largest;
};

// Good but never open: a stream the system handed back in a state it should not be in.
class NeverOpenStream : public file::fstream {
public:
    void open(const std::string&, std::ios_base::openmode) override {}
};

} // namespace

TEST(Wav, ReadsSixteenBitSamplesScaledByTwoToTheMinusFifteen)
{
    TempFolder folder;
    WavHeader header;
    header.bits = 16;
    header.sampleRate = 44100;
    std::vector<unsigned char> payload;
    // Divided by 32768 these give -1, 0.5, 1/32768 and just under 1, so both ends of the 16-bit
    // range are covered. Four samples in two channels make two frames.
    for (std::int16_t v : {std::int16_t(-32768), std::int16_t(16384), std::int16_t(1), std::int16_t(32767)})
        halvox::test::putLittleEndian(payload, static_cast<std::uint16_t>(v), 2);
    halvox::test::writeBytes(folder.file("a.wav"), halvox::test::wavBytes(header, payload));

    auto wav = parse(folder.file("a.wav"));
    EXPECT_EQ(wav->getNumChannels(), 2);
    EXPECT_EQ(wav->getNumFrames(), 2);
    EXPECT_EQ(wav->getSampleRate(), 44100.0);
    EXPECT_EQ(wav->getBitsPerSample(), 16);
    std::vector<float> s;
    wav->copySamples(s);
    EXPECT_EQ(s, (std::vector<float>{-1.0f, 0.5f, 0.000030517578125f, 32767.0f / 32768.0f}));
}

TEST(Wav, CopiesSamplesToTheFrontAndChannelsApart)
{
    TempFolder folder;
    WavHeader header;
    header.channels = 3;
    halvox::test::writeFloatWav(folder.file("a.wav"), header, {1, 2, 3, 4, 5, 6});
    auto wav = parse(folder.file("a.wav"));
    ASSERT_EQ(wav->getNumFrames(), 2);

    // A vector that is too short grows to the six samples, while a longer one keeps its size and
    // its tail: the last two of eight stay -1.
    std::vector<float> small{9};
    wav->copySamples(small);
    EXPECT_EQ(small, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    std::vector<float> large(8, -1.0f);
    wav->copySamples(large);
    EXPECT_EQ(large, (std::vector<float>{1, 2, 3, 4, 5, 6, -1, -1}));

    // The buffer starts with the wrong shape and must become 3 channels by 2 frames. Frame f of
    // channel c is interleaved sample f * 3 + c, so channel 1, frame 1 is index 4, the value 5.
    MultichannelBuffer buffer(1, 7);
    wav->copyChannels(buffer);
    ASSERT_EQ(buffer.getNumChannels(), 3u);
    ASSERT_EQ(buffer.getNumFrames(), 2u);
    EXPECT_EQ(buffer.getChannel(0)[0], 1);
    EXPECT_EQ(buffer.getChannel(0)[1], 4);
    EXPECT_EQ(buffer.getChannel(1)[1], 5);
    EXPECT_EQ(buffer.getChannel(2)[0], 3);
}

TEST(Wav, TakesTheFirstByteDAfterTheFormatChunkAsTheDataChunk)
{
    TempFolder folder;
    const auto chunk = [](const char* id, const std::vector<unsigned char>& body) {
        std::vector<unsigned char> c(id, id + 4);
        // The size field is scanned too: a body of 100 bytes would put 0x64, the letter 'd', into
        // it. The bodies used here, 4 and 16 bytes long, avoid that.
        halvox::test::putLittleEndian(c, static_cast<std::uint32_t>(body.size()), 4);
        c.insert(c.end(), body.begin(), body.end());
        return c;
    };

    // A chunk without any 'd' in it is skipped by the scan: the real data chunk is read.
    WavHeader plain;
    plain.chunkBeforeData = chunk("LIST", {'z', 'z', 'z', 'z'});
    halvox::test::writeFloatWav(folder.file("plain.wav"), plain, {0.25f, -0.75f});
    std::vector<float> s;
    parse(folder.file("plain.wav"))->copySamples(s);
    EXPECT_EQ(s, (std::vector<float>{0.25f, -0.75f}));

    // A chunk that holds a 'd' is taken for the data chunk from that byte on.
    std::vector<unsigned char> body{'d', 'x', 'x', 'x'};
    // After the four id bytes "dxxx" comes a size of 8, which is two floats or one stereo frame.
    // The reader therefore returns 7 and 9 and never reaches the four real samples.
    halvox::test::putLittleEndian(body, 8, 4);
    halvox::test::putFloat(body, 7.0f);
    halvox::test::putFloat(body, 9.0f);
    WavHeader tricked;
    tricked.chunkBeforeData = chunk("LIST", body);
    halvox::test::writeFloatWav(folder.file("tricked.wav"), tricked, {0.25f, -0.75f, 0.5f, 0.5f});
    auto wav = parse(folder.file("tricked.wav"));
    EXPECT_EQ(wav->getNumFrames(), 1);
    // Cleared because copySamples does not shrink a vector and s still holds the samples of the
    // first file.
    s.clear();
    wav->copySamples(s);
    EXPECT_EQ(s, (std::vector<float>{7.0f, 9.0f}));
}

TEST(Wav, ClosesTheStreamItWasGiven)
{
    TempFolder folder;
    halvox::test::writeFloatWav(folder.file("a.wav"), WavHeader{}, {1, 2});
    bool closed = false;
    std::unique_ptr<file::IWav> wav;
    file::WavFactory().create(wav, folder.file("a.wav"), std::make_unique<TrackingStream>(&closed));
    EXPECT_TRUE(closed);
}

TEST(Wav, DamagedFilesGiveTheirExceptions)
{
    TempFolder folder;
    const std::string path = folder.file("a.wav");

    // 24 bits per sample is refused before any size is believed or any sample read.
    WavHeader bits24;
    bits24.bits = 24;
    // The declared size is far larger than the three bytes present, so the bit depth has to be
    // checked first for this exception to appear.
    bits24.dataSize = 0x7FFFFFFF;
    halvox::test::writeBytes(path, halvox::test::wavBytes(bits24, {1, 2, 3}));
    EXPECT_THROW(parse(path), WavBitWrongException);

    EXPECT_THROW(parse(folder.file("missing.wav")), SampleRateFileNotFoundException);

    std::unique_ptr<file::IWav> wav;
    // The path still holds the file written above, so the failure comes from the stream not being
    // open and not from a missing file.
    EXPECT_THROW(file::WavFactory().create(wav, path, std::make_unique<NeverOpenStream>()), WavNotReadableException);

    // Only a header and no byte 'd' anywhere after byte 36: the scan stops at the end.
    WavHeader noData;
    noData.writeDataChunk = false;
    halvox::test::writeBytes(path, halvox::test::wavBytes(noData, std::vector<unsigned char>(5000, 'z')));
    EXPECT_THROW(parse(path), WavNotReadableException);
}

TEST(Wav, BelievesNoDataSizeBeyondTheFile)
{
    TempFolder folder;
    const std::string path = folder.file("a.wav");
    // The sizes are a huge one that still fits a signed 32-bit integer, one only modestly beyond
    // the 1000 bytes present, and one that would turn negative in a signed 32-bit integer.
    for (std::int64_t declared : {std::int64_t(0x7FFFFFF8), std::int64_t(4096), std::int64_t(0x80000000)}) {
        SCOPED_TRACE(declared);
        WavHeader header;
        header.dataSize = declared;
        halvox::test::writeBytes(path, halvox::test::wavBytes(header, std::vector<unsigned char>(1000, 0)));
        std::int64_t largest = 0;
        std::unique_ptr<file::IWav> wav;
        EXPECT_THROW(file::WavFactory().create(wav, path, std::make_unique<MeasuringStream>(&largest)),
                     WavNotReadableException);
        // Throwing is not enough: no single read may ask for more than the whole file holds, which
        // also rules out a read of the declared size that fails afterwards.
        EXPECT_LE(largest, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    }
}
