/*
 * Picks the data file for a sample rate from a fixed table and describes it in a small value
 * object. The higher rates have no file of their own: they reuse the 44100 or 48000 file and are
 * marked as upsampled.
 */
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

// The order of lengths matters, since the rows in create refer to it by index.
IrFileFactory::IrFileFactory()
    : digit24k("2"), digit44k("0"), digit48k("1"), extension(".dat"), lengths{70, 128, 139, 256, 278, 512, 556}
{
}

std::unique_ptr<IIrFile>& IrFileFactory::create(std::unique_ptr<IIrFile>& out, double sampleRate,
                                                const std::string& baseName, const std::string& folder) const
{
    struct Row {
        double rate;
        const std::string* digit;
        std::int32_t fileRate;
        bool upsampled;
        std::size_t lengthIndex;
    };
    // Lengths are at the requested rate: 176400 takes the 44100 file with length 512, four times
    // its 128.
    const Row rows[] = {
        {24000, &digit24k, 24000, false, 0}, {44100, &digit44k, 44100, false, 1},
        {48000, &digit48k, 48000, false, 2}, {88200, &digit44k, 44100, true, 3},
        {96000, &digit48k, 48000, true, 4},  {176400, &digit44k, 44100, true, 5},
        {192000, &digit48k, 48000, true, 6},
    };
    // Compared as doubles: a NaN or an enormous rate must not reach an integer conversion.
    const double truncated = std::trunc(sampleRate);
    // 96000.9 matches 96000, but 95999.9 truncates to 95999 and matches no row. NaN equals nothing
    // and also ends in the throw, with out unchanged.
    for (const auto& row : rows) {
        if (truncated == row.rate) {
            out = std::make_unique<DiskFile>(numHrirs, folder + baseName + *row.digit + extension, row.upsampled,
                                             row.fileRate, lengths[row.lengthIndex], sampleRate);
            return out;
        }
    }
    throw SampleRateNotSupportedException();
}

} // namespace halvox::velk
