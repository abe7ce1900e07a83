/*
 * Writes a response file of 60 entries with 1000 numbered stereo frames each and checks what the
 * reader returns from it. Since each float equals its own position in the file, a wrong offset
 * shows up as a wrong value. The fixture writes a good file before each test, and the tests on bad
 * offsets or cut files overwrite it at the same path. The length passed to the reader counts
 * floats, not frames, and entries are numbered from 1.
 */
#include "DataFileFixtures.h"

#include "data/DataFileExceptions.h"
#include "data/FileReader.h"

#include <gtest/gtest.h>

using namespace halvox::velk;
using halvox::test::TempFolder;

namespace {

constexpr int entries = 60;
constexpr std::int32_t framesPerEntry = 1000;

// Frame f holds 2f in channel 0 and 2f + 1 in channel 1.
std::vector<float> numberedFrames(std::size_t frames)
{
    // The largest value written for 60 x 1000 frames is 119999, well below 2^24, so a float holds
    // each number exactly and the comparisons can be exact.
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(i);
    return s;
}

class FileReaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::int32_t> offsets;
        for (int i = 0; i < entries; ++i)
            offsets.push_back(i * framesPerEntry);
        halvox::test::writeResponseFile(path, offsets, numberedFrames(entries * framesPerEntry));
    }

    std::vector<float> frames(std::size_t first, std::size_t count) const
    {
        std::vector<float> s(count * 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>(2 * first + i);
        return s;
    }

    // The folder must stay declared before the path, because members are initialised in this order
    // and the path is built from it.
    TempFolder folder;
    std::string path = folder.file("HVXdata511.dat");
    FileReader reader;
};

} // namespace

TEST_F(FileReaderFixture, ReadsTheEntryAtItsOffset)
{
    // The old content must be replaced, not appended to.
    std::vector<float> out{42.0f};
    auto& returned = reader.read(out, path, 8, entries, 2);
    EXPECT_EQ(&returned, &out);
    EXPECT_EQ(out, frames(1000, 4)); // byte 242 + 8 x 1000 = 8242
    reader.read(out, path, 2000, entries, 1);
    EXPECT_EQ(out, frames(0, 1000));
}

TEST_F(FileReaderFixture, ARunPastTheEndOfTheFileEndsInZeros)
{
    std::vector<float> out;
    // Entry 60 starts at frame 59000 of 60000, so of the 1500 frames asked for 1000 exist: 2000
    // floats of data, then 1000 zeros.
    reader.read(out, path, 2 * 1500, entries, 60);
    ASSERT_EQ(out.size(), 3000u);
    const auto present = frames(59000, 1000);
    EXPECT_TRUE(std::equal(present.begin(), present.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 2000, out.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(FileReaderFixture, NothingToReadGivesAnEmptyEntry)
{
    std::vector<float> out{1, 2, 3};
    // With a length of 0 even entry 0 is accepted, though it is refused when there is something to
    // read.
    reader.read(out, path, 0, entries, 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(FileReaderFixture, EntriesOutsideTheFileAreRefused)
{
    struct Case {
        const char* name;
        std::int32_t offset; // written into entry 5
        int entry;
    };
    const std::int32_t framesInFile = entries * framesPerEntry;
    const Case cases[] = {
        {"negative offset", -1, 5},
        {"very negative offset", -200000000, 5},
        {"offset at the end", framesInFile, 5},
        {"offset past the end", framesInFile + 10, 5},
        {"offset far past the end", 0x7FFFFFFF, 5},
        {"entry 0", 0, 0},
        {"entry past the table", 0, entries + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> offsets(entries, 0);
        // Entry numbers start at 1, so entry 5 is at index 4 of the table.
        offsets[4] = c.offset;
        halvox::test::writeResponseFile(path, offsets, numberedFrames(static_cast<std::size_t>(framesInFile)));
        std::vector<float> out;
        try {
            reader.read(out, path, 16, entries, c.entry);
            ADD_FAILURE() << "no exception";
        } catch (const WavNotReadableException& e) {
            EXPECT_STREQ(e.what(), "Wave file not readable");
        }
    }
}

TEST_F(FileReaderFixture, MissingOrCutFilesAreNotReadable)
{
    std::vector<float> out;
    EXPECT_THROW(reader.read(out, folder.file("missing.dat"), 8, entries, 1), WavNotReadableException);
    // Asking for nothing does not excuse a missing file.
    EXPECT_THROW(reader.read(out, folder.file("missing.dat"), 0, entries, 1), WavNotReadableException);
    // Seven bytes hold the lead, the offset of entry 1 and a single byte of the offset of entry 2.
    halvox::test::writeBytes(path, {'H', 'V', 0, 0, 0, 0, 1});
    EXPECT_THROW(reader.read(out, path, 8, entries, 2), WavNotReadableException);
}
