#pragma once

// The few X11 calls the editor scenario needs, kept apart from JUCE's headers (X11 defines
// macros that clash with them).

#include <cstdint>
#include <vector>

namespace halvox::hosttest {

// Xvfb has no window manager: JUCE asks for atoms that do not exist there, and outside a
// JUCE application Xlib's default handler would end the process.
void ignoreXErrors();

// The window's pixels with those of its child windows (the embedded plug-in view), as
// opaque 0xAARRGGBB, row by row. False when the window cannot be read.
bool captureWindow(unsigned long window, int& width, int& height, std::vector<std::uint32_t>& pixels);

// The first top-level window of the display whose title is `title` (0: none yet), with its
// size.
unsigned long findWindow(const char* title, int& width, int& height);

} // namespace halvox::hosttest
