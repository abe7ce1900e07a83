#include "data/IrFile.h"

#include "data/DataFileExceptions.h"

#include <cmath>
#include <utility>

namespace halvox::velk {

DiskFile::DiskFile(std::uint64_t entries, std::string p, bool up, std::int32_t fileRate, std::uint64_t len,
                   double rate)
    : numEntries(entries), path(std::move(p)), upsampled(up), fileSampleRate(fileRate), length(len), sampleRate(rate)
{
}

namespace {
enum class Family { rate24k, rate44k, rate48k };

// The one table of what the data files serve: every rate with its family's file, whether
// that file's responses are upsampled to it, and the index of its response length.
struct Row {
    double rate;
    Family family;
    std::int32_t fileRate;
    bool upsampled;
    std::size_t lengthIndex;
};
constexpr Row rows[] = {
    {24000, Family::rate24k, 24000, false, 0}, {44100, Family::rate44k, 44100, false, 1},
    {48000, Family::rate48k, 48000, false, 2}, {88200, Family::rate44k, 44100, true, 3},
    {96000, Family::rate48k, 48000, true, 4},  {176400, Family::rate44k, 44100, true, 5},
    {192000, Family::rate48k, 48000, true, 6},
};
} // namespace

// The order of lengths matters, since the rows in create refer to it by index.
IrFileFactory::IrFileFactory()
    : digit24k("2"), digit44k("0"), digit48k("1"), extension(".dat"), lengths{70, 128, 139, 256, 278, 512, 556}
{
}

std::vector<double> IrFileFactory::supportedSampleRates()
{
    std::vector<double> rates;
    for (const auto& row : rows)
        rates.push_back(row.rate);
    return rates;
}

std::unique_ptr<IIrFile>& IrFileFactory::create(std::unique_ptr<IIrFile>& out, double sampleRate,
                                                const std::string& baseName, const std::string& folder) const
{
    // Compared as doubles: a NaN or an enormous rate must not reach an integer conversion.
    const double truncated = std::trunc(sampleRate);
    for (const auto& row : rows) {
        if (truncated == row.rate) {
            const std::string& digit = row.family == Family::rate24k   ? digit24k
                                       : row.family == Family::rate44k ? digit44k
                                                                       : digit48k;
            out = std::make_unique<DiskFile>(numHrirs, folder + baseName + digit + extension, row.upsampled,
                                             row.fileRate, lengths[row.lengthIndex], sampleRate);
            return out;
        }
    }
    throw SampleRateNotSupportedException();
}

} // namespace halvox::velk
