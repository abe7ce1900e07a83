#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#if HALVOX_TESTS_X_ERROR_HANDLER
#include <X11/Xlib.h>

// Xvfb runs without a window manager, so JUCE asks for atoms that do not exist there.
// Outside a JUCE application nobody catches such errors and Xlib's default ends the process.
static int ignoreXError(Display*, XErrorEvent*) { return 0; }
#endif

// Every plug-in test runs with HOME in a fresh temporary folder, so that nothing JUCE
// derives from it (the preferences file among others) can reach the user's real folders,
// however the binary is started. JUCE's message manager lives on the main thread.
int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "halvox-plugin-tests-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("HOME", home.c_str(), 1);
#if HALVOX_TESTS_HEADLESS
    unsetenv("DISPLAY");
#endif
#if HALVOX_TESTS_X_ERROR_HANDLER
    XSetErrorHandler(ignoreXError);
#endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
