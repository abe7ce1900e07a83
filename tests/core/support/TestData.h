#pragma once

#include <cstdlib>
#include <string>

namespace halvox::test {

// The folder of generated data files that run-tests.sh and the CI hand in; empty without one.
inline std::string testDataFolder()
{
    const char* folder = std::getenv("HALVOX_TEST_DATA_DIR");
    return folder ? folder : "";
}

} // namespace halvox::test

// Skips a test that needs the generated data files when none were handed in.
#define REQUIRE_DATA()                                                                                 \
    if (::halvox::test::testDataFolder().empty())                                                      \
    GTEST_SKIP() << "HALVOX_TEST_DATA_DIR is not set"
