/*
 * Checks how response sets are loaded, looked up by direction, upsampled, kept and shared between
 * threads, using files whose samples encode their own response, channel and position. A direction
 * is turned into a file index by a formula independent of the tested code, and the returned buffer
 * is compared with the coded samples of that index. A counting reader shows when a load touches a
 * file and when it reuses a set. The coded files are written once for the fixture's suite, so
 * tests that remove or damage a file work in a folder of their own.
 */
#include "DataFileFixtures.h"

#include "data/DataFileExceptions.h"
#include "data/Hrir.h"
#include "data/HrirSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace halvox::velk;
using halvox::test::codedSample;
using halvox::test::TempFolder;
using halvox::test::WavHeader;

namespace {

// Forwards to a real reader and counts the files it reads.
class CountingReader : public IHrirReader {
public:
    // The counter is borrowed, not owned, and must outlive the reader. It lets a test look at the
    // count after the reader itself has been handed over to the tested object.
    explicit CountingReader(int* counter)
        : reads(counter), real(std::make_unique<file::WavFactory>(), upsampleByZeroInsertion)
    {
    }
    void read(const IIrFile& file, std::vector<float>& samples) override
    {
        // Counted before the real read, so that a read that throws is counted too. The test with
        // malformed files relies on this.
        ++*reads;
        real.read(file, samples);
    }

private:
    int* reads;
    HrirReader real;
};

// The file index of the response stored for a grid direction of the set (azimuth a multiple of
// 5 in -180 ... 180, elevation a multiple of 5 in -90 ... 90), straight from the file's order.
std::size_t fileIndexOf(int azimuth, int elevation)
{
    // At the poles the azimuth has no meaning, so each pole has a single response: index 0 below
    // and 36 above.
    if (elevation == -90)
        return 0;
    if (elevation == 90)
        return 36;
    // Rows run from elevation -85 to 85, which makes 35 of them: -85 is row 0, 0 is row 17 and 85
    // is row 34. The column of azimuth 0 fills indices 1 to 35, just before the upper pole.
    const auto row = static_cast<std::size_t>((elevation + 85) / 5);
    if (azimuth == 0)
        return 1 + row;
    // Azimuth -90 is column 90 / 5 - 1 = 17, and azimuth 90 is column 35 + 90 / 5 = 53.
    std::size_t column; // the columns follow -5, -10, ..., -175, 180, 175, ..., 5
    if (azimuth < 0 && azimuth > -180)
        column = static_cast<std::size_t>(-azimuth / 5 - 1);
    else if (azimuth == 180 || azimuth == -180)
        column = 35;
    else
        column = static_cast<std::size_t>(35 + (180 - azimuth) / 5);
    // Azimuth 90 at elevation 0 gives 37 + 35 x 53 + 17 = 1909. The largest index is 37 + 35 x 70
    // + 34 = 2521, which matches the 2522 responses in a file.
    return 37 + 35 * column + row;
}

// True when out holds response index with the file's channel 1 in channel 0 and its channel 0
// in channel 1. factor > 1: the file's samples on every factor-th sample, zeros between.
::testing::AssertionResult holdsResponse(const MultichannelBuffer& out, std::size_t length, std::size_t index,
                                         std::size_t factor = 1)
{
    // Only the first length samples are looked at, so the buffer may be longer than the response.
    for (std::size_t n = 0; n < length; ++n) {
        for (std::size_t ch = 0; ch < 2; ++ch) {
            // Exact comparison works because the coded values are whole numbers up to about 2.5
            // million, which a float holds exactly. Responses stay distinct as long as they have
            // fewer than 1000 samples, because the code advances by 1000 per response.
            const float expected = n % factor == 0 ? codedSample(index, 1 - ch, n / factor) : 0.0f;
            if (out.getChannel(ch)[n] != expected)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << n << " is "
                                                     << out.getChannel(ch)[n] << ", expected " << expected
                                                     << " of response " << index;
        }
    }
    return ::testing::AssertionSuccess();
}

// Gives each test a fresh object with nothing loaded and a read count of 0, while the folder with
// the coded files is shared by the suite. Tests must therefore leave that folder unchanged.
class HrirFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempFolder();
        // The digit selects the file name, here HVXdata122.dat for 24000 Hz and HVXdata121.dat for
        // 48000 Hz. The longer file alone takes about 2.8 MB, which is why it is not written again
        // for each test.
        halvox::test::writeCodedHrirFile(folder->str(), '2', 24000, 70);
        halvox::test::writeCodedHrirFile(folder->str(), '1', 48000, 139);
    }
    static void TearDownTestSuite()
    {
        // Deleting the object also removes the folder and its files from disk.
        delete folder;
        folder = nullptr;
    }

    static TempFolder* folder;
    // Declared before the object that holds a pointer to it, so it is initialised first and
    // destroyed last.
    int reads = 0;
    Hrir hrir{std::make_unique<CountingReader>(&reads)};
};

TempFolder* HrirFixture::folder = nullptr;

} // namespace

// Covers all 2701 pairs of grid angles. Azimuths -180 and 180 must give the same response, as must
// all azimuths at a pole.
TEST_F(HrirFixture, EveryGridDirectionReadsItsResponseWithTheChannelsSwapped)
{
    hrir.load(48000, folder->str());
    ASSERT_EQ(hrir.getHrirLength(), 139u);
    EXPECT_EQ(hrir.getUpsamplingFactor(), 1);
    MultichannelBuffer out(2, 139);
    for (int az = -180; az <= 180; az += 5)
        for (int el = -90; el <= 90; el += 5) {
            hrir.getHrir(out, az, el);
            ASSERT_TRUE(holdsResponse(out, 139, fileIndexOf(az, el))) << "azimuth " << az << " elevation " << el;
        }
}

// Checks that angles are first limited to the valid range and then rounded down to a multiple of
// 5.
TEST_F(HrirFixture, DirectionsOffTheGridReadTheLowerGridPoint)
{
    struct Case {
        int azimuth, elevation;
        std::size_t index;
    };
    // Rounding goes towards minus infinity, not towards zero: 3 becomes 0 but -3 becomes -5.
    // Azimuth 200 is limited to 180 and does not wrap round to -160. Elevation -89 goes down to
    // -90 and so reaches the pole, whatever the azimuth.
    const Case cases[] = {
        {200, 0, fileIndexOf(180, 0)},   {-180, 0, fileIndexOf(180, 0)}, {-200, 10, fileIndexOf(180, 10)},
        {3, 0, fileIndexOf(0, 0)},       {-3, 0, fileIndexOf(-5, 0)},    {0, 4, fileIndexOf(0, 0)},
        {0, -3, fileIndexOf(0, -5)},     {90, 0, fileIndexOf(90, 0)},    {-90, 0, fileIndexOf(-90, 0)},
        {-90, 90, 36},                   {45, 95, 36},                   {133, 89, fileIndexOf(130, 85)},
        {90, -90, 0},                    {-17, -120, 0},                 {179, -89, fileIndexOf(175, -90)},
    };
    hrir.load(48000, folder->str());
    MultichannelBuffer out(2, 139);
    for (const auto& c : cases) {
        hrir.getHrir(out, c.azimuth, c.elevation);
        EXPECT_TRUE(holdsResponse(out, 139, c.index)) << "azimuth " << c.azimuth << " elevation " << c.elevation;
    }
}

TEST_F(HrirFixture, UpsampledRatesReadTheFamilyFileAgainWithZerosBetween)
{
    hrir.load(48000, folder->str());
    hrir.load(96000, folder->str());
    // The second load needs a read of its own, although both rates come from the same 48000 Hz
    // file.
    EXPECT_EQ(reads, 2);
    // The length counts the inserted zeros: 2 x 139 here and 4 x 139 = 556 at 192000.
    ASSERT_EQ(hrir.getHrirLength(), 278u);
    EXPECT_EQ(hrir.getUpsamplingFactor(), 2);
    MultichannelBuffer out(2, 278);
    for (int az : {-180, -5, 0, 90, 175})
        for (int el : {-90, -45, 0, 85, 90}) {
            hrir.getHrir(out, az, el);
            ASSERT_TRUE(holdsResponse(out, 278, fileIndexOf(az, el), 2)) << az << " " << el;
        }

    hrir.load(192000, folder->str());
    ASSERT_EQ(hrir.getHrirLength(), 556u);
    EXPECT_EQ(hrir.getUpsamplingFactor(), 4);
    MultichannelBuffer wide(2, 556);
    hrir.getHrir(wide, 30, -20);
    EXPECT_TRUE(holdsResponse(wide, 556, fileIndexOf(30, -20), 4));
}

TEST_F(HrirFixture, ALoadAtTheLoadedRateReadsNothing)
{
    // A separate folder, because this test deletes the file after the first load. A second read
    // would then fail as well as raise the count.
    TempFolder own;
    halvox::test::writeCodedHrirFile(own.str(), '1', 48000, 139);
    hrir.load(48000, own.str());
    std::filesystem::remove(own.file("HVXdata121.dat"));
    EXPECT_NO_THROW(hrir.load(48000, own.str()));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(hrir.getHrirLength(), 139u);
}

TEST_F(HrirFixture, AHeldSetKeepsItsRateAndContentWhenAnotherRateIsLoaded)
{
    // The returned pointer keeps the set alive on its own, so loading another rate can change what
    // the object serves without touching what the caller holds.
    const auto held = hrir.loadSet(48000, folder->str());
    hrir.load(24000, folder->str());
    EXPECT_EQ(hrir.getHrirLength(), 70u);
    ASSERT_EQ(held->getHrirLength(), 139u);
    MultichannelBuffer out(2, 139);
    held->getHrir(out, -90, 0);
    EXPECT_TRUE(holdsResponse(out, 139, fileIndexOf(-90, 0)));

    // Coming back to a rate loaded before reuses its set instead of reading it again.
    const auto again = hrir.loadSet(48000, folder->str());
    // Comparing the pointers shows that it is the very same set, not an equal copy. The two reads
    // are the first ones at 48000 and 24000.
    EXPECT_EQ(again.get(), held.get());
    EXPECT_EQ(reads, 2);
}

// One thread keeps reading a held set and the live one while the main thread switches rates 120
// times. The held set must keep its exact content throughout.
TEST_F(HrirFixture, ReloadsOnOneThreadNeverDisturbAHeldSetReadOnAnother)
{
    const auto held = hrir.loadSet(24000, folder->str());
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread audio([&] {
        // The shared buffer has room for 556 samples, the longest response among the rates loaded
        // below, because the live set may change between two calls. For the same reason its
        // content is not compared.
        MultichannelBuffer mine(2, 70), shared(2, 556);
        while (!stop.load()) {
            held->getHrir(mine, 90, 0);
            // Mismatches are only counted here and judged after the join, so one bad read does not
            // end the loop.
            if (!holdsResponse(mine, 70, fileIndexOf(90, 0)))
                ++wrong;
            hrir.getHrir(shared, 0, 0); // the live set, whatever its rate: must stay readable
        }
    });
    for (int i = 0; i < 30; ++i)
        for (int rate : {48000, 96000, 24000, 192000})
            hrir.load(rate, folder->str());
    // The flag must be set before the join, since the thread leaves its loop only when it sees it.
    stop = true;
    audio.join();
    EXPECT_EQ(wrong.load(), 0);
}

namespace {

// Tells whether the exception is of type E or derived from it. A pointer cast gives null on a
// mismatch instead of throwing, and each instantiation has the same signature, so it fits the
// function pointer in the table below.
template <class E>
bool isA(const std::exception& e)
{
    return dynamic_cast<const E*>(&e) != nullptr;
}

// One way to damage the file, together with the exception type and the exact message that loading
// it must produce.
struct MalformedFile {
    const char* name;
    std::function<void(const std::string& path)> write;
    bool (*expectedType)(const std::exception&);
    const char* message;
};

// Constant samples are enough here, since these files are meant to be rejected before their
// content matters.
std::vector<float> stereoFrames(std::size_t frames) { return std::vector<float>(frames * 2, 0.5f); }

} // namespace

// Each case must fail with its own exception while the set loaded earlier keeps serving its
// length, factor and samples.
TEST_F(HrirFixture, MalformedFilesThrowAndLeaveTheLoadedSetIntact)
{
    using halvox::test::wavBytes;
    using halvox::test::writeBytes;
    using halvox::test::writeFloatWav;
    // The number of frames in a complete 48000 Hz file, 350558. Cases about one wrong header field
    // use the full payload, so that a short file cannot be the reason for the failure.
    const std::size_t full = 2522 * 139;
    const std::vector<unsigned char> someBytes(64, 0);
    const MalformedFile files[] = {
        {"missing", [](const std::string&) {}, isA<SampleRateFileNotFoundException>,
         "Data files not found for the given sample rate"},
        {"one channel",
         [&](const std::string& p) {
             WavHeader s;
             s.channels = 1;
             // Twice the frames in one channel make the same number of bytes as a correct stereo
             // file, leaving the channel count as the only difference.
             writeFloatWav(p, s, std::vector<float>(full * 2, 0.5f));
         },
         isA<NumberOfChannelsMismatchException>, "The data file has wrong number of channels"},
        {"wrong rate",
         [&](const std::string& p) {
             WavHeader s;
             s.sampleRate = 44100;
             writeFloatWav(p, s, stereoFrames(full));
         },
         isA<SamplerateMismatchException>, "Loaded Wave file Samplerate does not match expected!"},
        {"24 bit",
         [&](const std::string& p) {
             WavHeader s;
             s.bits = 24;
             writeBytes(p, wavBytes(s, someBytes));
         },
         isA<WavBitWrongException>, "Wave file not 32 or 16 Bit"},
        {"one frame too short", [&](const std::string& p) { writeFloatWav(p, WavHeader{}, stereoFrames(full - 1)); },
         isA<WavChunckSizeShortException>, "Wave file is too short for frames!"},
        {"no data chunk",
         [&](const std::string& p) {
             WavHeader s;
             s.writeDataChunk = false;
             writeBytes(p, wavBytes(s, std::vector<unsigned char>(4096, 0x11)));
         },
         isA<WavNotReadableException>, "Wave file not readable"},
        {"truncated",
         [&](const std::string& p) {
             WavHeader s;
             // The header promises all frames but only half of them follow. In the case that is
             // one frame too short, header and payload agree with each other, and the exception is
             // a different one.
             s.dataSize = static_cast<std::int64_t>(full * 8);
             writeFloatWav(p, s, stereoFrames(full / 2));
         },
         isA<WavNotReadableException>, "Wave file not readable"},
        {"huge data size",
         [&](const std::string& p) {
             WavHeader s;
             // The largest multiple of 8 that a signed 32-bit number can hold, so the size looks
             // plausible for stereo float frames but lies far beyond the 64 bytes present.
             s.dataSize = 0x7FFFFFF8;
             writeBytes(p, wavBytes(s, someBytes));
         },
         isA<WavNotReadableException>, "Wave file not readable"},
        {"negative data size",
         [&](const std::string& p) {
             WavHeader s;
             // Read as a signed 32-bit number this is -256.
             s.dataSize = 0xFFFFFF00;
             writeBytes(p, wavBytes(s, someBytes));
         },
         isA<WavNotReadableException>, "Wave file not readable"},
        {"zero channels",
         [&](const std::string& p) {
             WavHeader s;
             s.channels = 0;
             writeBytes(p, wavBytes(s, someBytes));
         },
         isA<WavNotReadableException>, "Wave file not readable"},
        {"negative channels",
         [&](const std::string& p) {
             WavHeader s;
             // Read as a signed 16-bit number this is -2.
             s.channels = 0xFFFE;
             writeBytes(p, wavBytes(s, someBytes));
         },
         isA<WavNotReadableException>, "Wave file not readable"},
        {"shorter than a header", [&](const std::string& p) { writeBytes(p, {'R', 'I', 'F', 'F', 0, 0}); },
         isA<WavNotReadableException>, "Wave file not readable"},
    };

    // A good set at another rate has to be live first, so that the checks in the loop can see
    // whether a failed load disturbs it.
    hrir.load(24000, folder->str());
    MultichannelBuffer out(2, 139);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // A new folder for each case, so no file is left over from the one before. The first case
        // depends on this, as it writes nothing.
        TempFolder bad;
        f.write(bad.file("HVXdata121.dat"));
        try {
            hrir.load(48000, bad.str());
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_TRUE(f.expectedType(e)) << typeid(e).name();
            EXPECT_STREQ(e.what(), f.message);
        }
        EXPECT_EQ(hrir.getHrirLength(), 70u);
        EXPECT_EQ(hrir.getUpsamplingFactor(), 1);
        hrir.getHrir(out, -45, 30);
        EXPECT_TRUE(holdsResponse(out, 70, fileIndexOf(-45, 30)));
    }
    // One read for the good set and one for each bad file: a failed load is not remembered, and
    // the next load at that rate goes to the reader again.
    EXPECT_EQ(reads, 1 + static_cast<int>(std::size(files)));

    // The loaded rate stayed 24000: a good 48 kHz file now loads, and 24000 is still at hand.
    hrir.load(48000, folder->str());
    EXPECT_EQ(hrir.getHrirLength(), 139u);
    hrir.load(24000, folder->str());
    EXPECT_EQ(hrir.getHrirLength(), 70u);
}

TEST_F(HrirFixture, UnsupportedRatesReadNothingAndKeepTheSet)
{
    hrir.load(24000, folder->str());
    // The rate is refused before the reader is asked, as the unchanged read count shows below. The
    // list includes zero and a negative rate besides two ordinary ones.
    for (int rate : {0, 22050, 32000, -48000}) {
        EXPECT_THROW(hrir.load(rate, folder->str()), SampleRateNotSupportedException) << rate;
        EXPECT_EQ(hrir.getHrirLength(), 70u);
    }
    EXPECT_EQ(reads, 1);

    Hrir fresh{std::make_unique<CountingReader>(&reads)};
    EXPECT_THROW(fresh.load(0, folder->str()), SampleRateNotSupportedException);
    // An object that has loaded nothing reports a length of 0 and a factor of 1, and a refused
    // load leaves it that way.
    EXPECT_EQ(fresh.getHrirLength(), 0u);
    EXPECT_EQ(fresh.getUpsamplingFactor(), 1);
}

// The instance is created by the first call in the process, so this test has to make that call
// itself; otherwise its first reader would not be used and its count would stay at 0.
TEST(HrirSingleton, TheFirstReaderServesEveryInstance)
{
    int firstReads = 0, laterReads = 0;
    TempFolder folder;
    halvox::test::writeCodedHrirFile(folder.str(), '2', 24000, 70);
    auto& a = HrirSingleton::instance(std::make_unique<CountingReader>(&firstReads));
    // The second reader is ignored because the instance already has one. Its counter must
    // therefore stay at 0.
    auto& b = HrirSingleton::instance(std::make_unique<CountingReader>(&laterReads));
    EXPECT_EQ(&a, &b);
    b.load(24000, folder.str());
    EXPECT_EQ(firstReads, 1);
    EXPECT_EQ(laterReads, 0);
    // What was loaded through one reference is visible through the other, since both name the same
    // object.
    EXPECT_EQ(a.getHrirLength(), 70u);
    EXPECT_EQ(a.loadSet(24000, folder.str())->getHrirLength(), 70u);
}

TEST(UpsampleByZeroInsertion, SpreadsFramesAndZeroesEveryInsertedFrame)
{
    for (int factor : {2, 4}) {
        SCOPED_TRACE(factor);
        const std::size_t frames = 5;
        // The buffer already has its final size, with the 5 source frames packed at the front. The
        // 99s behind them reveal frames that were neither moved nor zeroed.
        std::vector<float> s(frames * 2 * static_cast<std::size_t>(factor), 99.0f);
        for (std::size_t k = 0; k < frames * 2; ++k)
            s[k] = static_cast<float>(k + 1);
        upsampleByZeroInsertion(s, 48000, 48000 * factor, 2);
        for (std::size_t frame = 0; frame < s.size() / 2; ++frame)
            for (std::size_t ch = 0; ch < 2; ++ch) {
                const bool kept = frame % static_cast<std::size_t>(factor) == 0;
                // With a factor of 2, the samples 1 2 3 4 become 1 2 0 0 3 4 0 0. Frame 4 comes
                // from source frame 2, whose channel 1 holds 2 x 2 + 1 + 1 = 6.
                const float expected = kept ? static_cast<float>(frame / static_cast<std::size_t>(factor) * 2 + ch + 1) : 0.0f;
                EXPECT_EQ(s[2 * frame + ch], expected) << frame << " " << ch;
            }
    }

    // An equal or lower target rate leaves the samples as they are; the function does not
    // downsample.
    std::vector<float> same{1, 2, 3, 4};
    upsampleByZeroInsertion(same, 48000, 48000, 2);
    upsampleByZeroInsertion(same, 48000, 44100, 2);
    EXPECT_EQ(same, (std::vector<float>{1, 2, 3, 4}));
}
