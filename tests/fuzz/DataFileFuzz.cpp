// libFuzzer target: the data-file readers over any file content. The first bytes choose the
// reader's parameters; the rest is the file.
#include "data/FileReader.h"
#include "data/Fstream.h"
#include "data/HrirReader.h"
#include "data/IrFile.h"
#include "data/Wav.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The path is made on the first call and kept, so each run of the target reuses one file; mkstemp
// gives a process its own name, so parallel fuzzers do not overwrite each other.
const std::string& scratchPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir != nullptr ? dir : "/tmp") + "/halvox-fuzz-XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { std::remove(scratchPath().c_str()); });
        return p;
    }();
    return path;
}

// Opening with "wb" truncates, so nothing of a longer earlier input stays behind a shorter one. A
// size of zero leaves an empty file, which the readers get as well.
void writeFile(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Four bytes go to the parameters; with fewer, size - 4 below would wrap round.
    if (size < 4)
        return 0;
    const int entries = 1 + data[0] % 64;
    const int entry = data[1] % 66; // also 0 and past the last
    const std::uint64_t count = std::uint64_t(data[2]) * 16;
    static constexpr int rates[] = {24000, 44100, 48000, 88200, 96000, 176400, 192000};
    const int requested = rates[data[3] % 7];
    writeFile(data + 4, size - 4);
    const std::string& path = scratchPath();

    using namespace halvox::velk;
    try {
        std::vector<float> out;
        FileReader().read(out, path, count, entries, entry);
        // A read that returns must give exactly count samples, 0 to 4080; throwing is the other
        // accepted result. The abort is no exception, so the catch below cannot hide it.
        if (out.size() != count)
            std::abort();
    } catch (const std::exception&) {
    }
    try {
        std::unique_ptr<file::IWav> wav;
        file::WavFactory().create(wav, path, std::make_unique<file::fstream>());
        std::vector<float> samples;
        wav->copySamples(samples);
    } catch (const std::exception&) {
    }
    try {
        // The file's rate is the base of the requested one: 88200 and 176400 give 44100, 96000 and
        // 192000 give 48000, and 24000 stays.
        const int fileRate = requested == 24000 ? 24000 : requested % 44100 == 0 ? 44100 : 48000;
        DiskFile file(1 + data[0] % 4, path, requested != fileRate, fileRate, 1 + data[2], double(requested));
        HrirReader reader(std::make_unique<file::WavFactory>(), upsampleByZeroInsertion);
        std::vector<float> samples;
        reader.read(file, samples);
    } catch (const std::exception&) {
    }
    return 0;
}
