#pragma once

// The data files the benchmarks read: HALVOX_TEST_DATA_DIR or HALVOX_DATA_DIR, else the
// installed set in /opt/Orlem/HalvoxKORVO2, and one HRIR set for the whole process.

#include "data/Hrir.h"
#include "data/HrirReader.h"
#include "data/Wav.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace halvox::bench {

inline std::string dataFolder()
{
    for (const char* name : {"HALVOX_TEST_DATA_DIR", "HALVOX_DATA_DIR"})
        if (const char* folder = std::getenv(name))
            return folder;
    return "/opt/Orlem/HalvoxKORVO2";
}

inline velk::Hrir& hrirSet()
{
    static velk::Hrir hrir(std::make_unique<velk::HrirReader>(std::make_unique<velk::file::WavFactory>(),
                                                              velk::upsampleByZeroInsertion));
    return hrir;
}

// False, with a hint on standard error, when the data folder holds no data files.
inline bool haveDataFiles(const char* benchmark)
{
    if (std::filesystem::exists(dataFolder() + "/HVXdata121.dat"))
        return true;
    std::fprintf(stderr,
                 "%s: no data files in %s. Build them with ./setup.sh, or with\n"
                 "  build/tools/hvxdata/hvxdata FOLDER\n"
                 "and point HALVOX_DATA_DIR at that folder.\n",
                 benchmark, dataFolder().c_str());
    return false;
}

} // namespace halvox::bench
