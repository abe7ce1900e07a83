#include "data/DataFileExceptions.h"
#include "data/IrFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace halvox::velk;

namespace {

struct RateRow {
    double rate;
    const char* digit;
    int fileRate;
    std::uint64_t length;
    bool upsampled;
};

// Length grows with rate over file rate: 192000 / 48000 = 4 and 4 * 139 = 556. The last two rows
// show that a fraction does not change the chosen file.
const RateRow supportedRates[] = {
    {24000.0, "2", 24000, 70, false},    {44100.0, "0", 44100, 128, false},  {48000.0, "1", 48000, 139, false},
    {88200.0, "0", 44100, 256, true},    {96000.0, "1", 48000, 278, true},   {176400.0, "0", 44100, 512, true},
    {192000.0, "1", 48000, 556, true},   {44100.7, "0", 44100, 128, false},  {192000.99, "1", 48000, 556, true},
};

} // namespace

TEST(IrFileFactory, MapsEverySupportedRateToItsFamilyFile)
{
    const IrFileFactory factory;
    for (const auto& row : supportedRates) {
        SCOPED_TRACE(row.rate);
        for (const std::string base : {"/HVXdata12", "/HVXdata51"}) {
            std::unique_ptr<IIrFile> file;
            auto& returned = factory.create(file, row.rate, base, "/data/Ü folder");
            ASSERT_EQ(&returned, &file);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->getPath(), "/data/Ü folder" + base + row.digit + ".dat");
            EXPECT_EQ(file->getFileSampleRate(), row.fileRate);
            EXPECT_EQ(file->getLength(), row.length);
            EXPECT_EQ(file->isUpsampled(), row.upsampled);
            EXPECT_EQ(file->getNumEntries(), 2522u);
            EXPECT_EQ(file->getSampleRate(), row.rate);
        }
    }
}

TEST(IrFileFactory, RefusesEveryOtherRate)
{
    const IrFileFactory factory;
    // 44099.99 must not be rounded up to 44100. NaN, infinity and 1e300 fit no integer type, so
    // converting them unchecked would be undefined behaviour.
    const double refused[] = {0.0,     -48000.0, 22050.0, 32000.0, 44099.99, 47999.0, 384000.0, 1e300,
                              -1e300,  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double rate : refused) {
        SCOPED_TRACE(rate);
        std::unique_ptr<IIrFile> file;
        try {
            factory.create(file, rate, "/HVXdata12", "/data");
            ADD_FAILURE() << "no exception";
        } catch (const SampleRateNotSupportedException& e) {
            const std::string message = e.what();
            for (const char* r : {"24000", "44100", "48000", "88200", "96000", "176400", "192000"})
                EXPECT_NE(message.find(r), std::string::npos) << message;
        }
        // A refusal leaves the caller's pointer empty.
        EXPECT_EQ(file, nullptr);
    }
}

// Others (the editor's notice) name the supported rates from this list: it must be the one
// create goes by.
TEST(IrFileFactory, ListsExactlyTheRatesItServes)
{
    const std::vector<double> expected = {24000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    EXPECT_EQ(IrFileFactory::supportedSampleRates(), expected);
    const IrFileFactory factory;
    for (double rate : IrFileFactory::supportedSampleRates()) {
        std::unique_ptr<IIrFile> file;
        EXPECT_NO_THROW(factory.create(file, rate, "/HVXdata12", "/data")) << rate;
        EXPECT_NE(file, nullptr) << rate;
    }
}
