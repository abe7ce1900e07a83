#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Every plug-in test runs with HOME in a fresh temporary folder, so that nothing JUCE
// derives from it (the preferences file among others) can reach the user's real folders,
// however the binary is started.
int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "halvox-plugin-tests-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
