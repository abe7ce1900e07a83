#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// One program, two roles: with "--scenario" it is the child that hosts the plug-in; else
// it runs the tests, which start such children. HOME points at a temporary folder for both,
// and only the editor and Standalone scenarios see an X display (a virtual one): the plug-in is otherwise
// hosted headless.
int main(int argc, char** argv)
{
    const bool onDisplay = argc > 2 && std::string(argv[1]) == "--scenario" &&
                           (std::string(argv[2]) == "editor" || std::string(argv[2]) == "standalone");
    if (!onDisplay)
        unsetenv("DISPLAY");
    if (argc > 1 && std::string(argv[1]) == "--scenario")
        return halvox::hosttest::runChild(argc, argv);

    std::string home = (std::filesystem::temp_directory_path() / "halvox-host-tests-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
