// hvxdata: writes the six data files of Halvox Korvo 2 into a folder.
//   HVXdata120/121/122.dat  HRIR sets (44100, 48000, 24000 Hz) from the MIT KEMAR measurements
//   HVXdata510/511/512.dat  room responses for the reverb, same families
// The files are built in a staging folder beside the target, read back through the plug-in's
// own readers at every supported rate, and only then moved into place.

#include "DataFileWriter.h"
#include "HrirBuilder.h"
#include "RoomResponseBuilder.h"
#include "SofaHrirs.h"

#include "data/FileReader.h"
#include "data/Hrir.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const defaultOutput = "/opt/Orlem/HalvoxKORVO2";

void usage()
{
    std::cout << "usage: hvxdata [--sofa FILE] [OUTPUT_FOLDER]\n"
                 "Writes HVXdata120/121/122.dat and HVXdata510/511/512.dat into OUTPUT_FOLDER\n"
                 "(default " << defaultOutput << ").\n"
                 "FILE is the SOFA set to read (default " << hvxdata::defaultSofaPath << ").\n";
}

// Shows the progress of one file and is itself the callback handed to the builders. On a terminal
// the line is rewritten in place after a carriage return; elsewhere only finish prints, so a
// redirected log gets one line per file.
class Progress {
public:
    explicit Progress(std::string label) : label(std::move(label)), live(isatty(STDOUT_FILENO) != 0)
    {
        // The parameter of the same name has already been moved from, so the text must be read
        // from the member.
        if (live)
            std::cout << this->label << std::flush;
    }
    void operator()(std::size_t done, std::size_t total) const
    {
        // Integer division rounds down, so 1 of 3 shows as 33 %. The total must not be 0.
        if (live)
            std::cout << '\r' << label << ' ' << (100 * done / total) << " %" << std::flush;
    }
    void finish(const std::string& result) const
    {
        // The file name alone is longer than the percentage it replaces, so nothing of the old
        // text remains on the line.
        std::cout << (live ? "\r" : "") << label << ' ' << result << "\n" << std::flush;
    }

private:
    std::string label;
    bool live;
};

std::string megabytes(const fs::path& file)
{
    char text[32];
    // Decimal megabytes: 2500000 bytes give "2.5 MB". The file must already be written, as
    // file_size throws when it does not exist.
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(fs::file_size(file)) / 1e6);
    return text;
}

// Reads everything back through the plug-in's readers; throws what they throw.
void verify(const fs::path& folder)
{
    using namespace halvox::velk;
    Hrir hrir(std::make_unique<HrirReader>(std::make_unique<file::WavFactory>(), upsampleByZeroInsertion));
    MultichannelBuffer response(2, 556);
    // The four highest rates are two or four times 44100 or 48000 and have no file of their own,
    // so this loop also covers how the reader serves them.
    for (int rate : {24000, 44100, 48000, 88200, 96000, 176400, 192000}) {
        hrir.load(rate, folder.string());
        hrir.getHrir(response, 0, 0);
        double energy = 0;
        for (std::size_t n = 0; n < hrir.getHrirLength(); ++n)
            energy += response.getChannel(0)[n] * response.getChannel(0)[n];
        // One NaN or infinite sample is enough to make the sum non-finite, so this catches damaged
        // data as well as silence. Only the first channel is summed.
        if (!std::isfinite(energy) || energy <= 0)
            throw std::runtime_error("the HRIR set read back at " + std::to_string(rate) + " Hz is silent");
    }

    const FileReader reader;
    for (const auto& family : hvxdata::roomFamilies) {
        const fs::path path = folder / (std::string("HVXdata51") + family.digit + ".dat");
        std::vector<float> samples;
        for (const auto& row : hvxdata::roomResponseRows) {
            // The same formula that sizes the reverb's responses sets the length to ask for. Room
            // type 2 at 24000 Hz needs 81533 * 0.5, cut to 40766 frames, which is 81532
            // interleaved floats.
            const auto frames = hvxdata::framesAtRate(row.length48k, family.sampleRate);
            reader.read(samples, path.string(), static_cast<std::uint64_t>(2 * frames), hvxdata::roomResponseEntries,
                        row.entry);
            // The last frame must come from the file, not from the reader's zero padding.
            if (samples[samples.size() - 2] == 0.0f && samples[samples.size() - 1] == 0.0f)
                throw std::runtime_error("entry " + std::to_string(row.entry) + " of " + path.string()
                                         + " is shorter than its room type needs");
        }
    }
}

// Loads the measurements, builds all six files in the staging folder, checks them there and then
// moves them to the output folder. Failures leave as exceptions, which main turns into a message
// and an exit code.
int run(const std::string& sofaPath, const fs::path& output)
{
    std::cout << "Reading " << sofaPath << "\n";
    const auto measured = hvxdata::loadSofa(sofaPath);
    std::cout << "  " << measured.directions.size() << " directions, " << measured.length << " samples at "
              << measured.sampleRate << " Hz\n";

    std::error_code error;
    fs::create_directories(output, error);
    if (error)
        throw std::runtime_error("cannot create " + output.string() + ": " + error.message());
    // Staging inside the output folder keeps both on one file system, which rename needs. The
    // process id keeps two simultaneous runs apart.
    const fs::path staging = output / (".hvxdata-" + std::to_string(getpid()));
    // An earlier process with the same id may have left a folder behind; its contents must not mix
    // with the new files.
    fs::remove_all(staging);
    fs::create_directories(staging, error);
    if (error)
        throw std::runtime_error("cannot write into " + output.string() + ": " + error.message());

    try {
        std::vector<std::string> names;
        for (const auto& family : hvxdata::hrirFamilies) {
            const std::string name = std::string("HVXdata12") + family.digit + ".dat";
            const Progress progress("HRIR set " + std::to_string(family.sampleRate) + " Hz");
            const auto frames = hvxdata::buildHrirFile(measured, family, progress);
            hvxdata::writeFloatWav((staging / name).string(), 2, family.sampleRate, frames);
            progress.finish(name + " " + megabytes(staging / name));
            names.push_back(name);
        }
        for (const auto& family : hvxdata::roomFamilies) {
            const std::string name = std::string("HVXdata51") + family.digit + ".dat";
            const Progress progress("Room responses " + std::to_string(family.sampleRate) + " Hz");
            const auto file = hvxdata::buildRoomResponseFile(family.sampleRate, progress);
            hvxdata::writeRoomResponseFile((staging / name).string(), file.offsets, file.samples);
            progress.finish(name + " " + megabytes(staging / name));
            names.push_back(name);
        }

        std::cout << "Checking the files through the plug-in's readers\n";
        // This has to come before the first rename: when a check throws, the data files already in
        // the output folder are still untouched.
        verify(staging);

        for (const auto& name : names)
            fs::rename(staging / name, output / name);
        fs::remove_all(staging);
    } catch (...) {
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup does not hide the exception that is passed on below.
        fs::remove_all(staging, error);
        throw;
    }
    std::cout << "Data files written to " << output.string() << "\n";
    return 0;
}

} // namespace

// Exit codes: 0 for success or help, 1 for a failed run, 2 for arguments that cannot be
// understood.
int main(int argc, char** argv)
{
    std::string sofa = hvxdata::defaultSofaPath;
    std::string output = defaultOutput;
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        // When --sofa comes last without a file name, this test fails and the argument ends in the
        // usage branch, because it starts with a dash.
        if (arg == "--sofa" && i + 1 < argc) {
            sofa = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && !outputGiven) {
            output = arg;
            outputGiven = true;
        } else {
            // Unknown options, empty arguments and a second output folder all end here.
            usage();
            return 2;
        }
    }
    try {
        return run(sofa, output);
    } catch (const std::exception& e) {
        std::cerr << "hvxdata: " << e.what() << "\n";
        return 1;
    }
}
