/*
 * Finds a window by its title and reads its pixels and size straight from the X server. Each
 * lookup or capture opens its own display connection and closes it before returning, so the only
 * lasting state is the process-wide error handler. Install that handler first: a window may vanish
 * between being found and being read, and the failed request then just returns a failure status.
 */
#include "HostX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace halvox::hosttest {

namespace {
int ignore(Display*, XErrorEvent*) { return 0; }
} // namespace

void ignoreXErrors() { XSetErrorHandler(ignore); }

// The size is set before the image is read, so width and height can change even when the result is
// false.
bool captureWindow(unsigned long window, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    bool ok = false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, Window(window), &attributes) != 0) {
        width = attributes.width;
        height = attributes.height;
        if (XImage* image = XGetImage(display, Window(window), 0, 0, unsigned(width), unsigned(height), AllPlanes,
                                      ZPixmap)) {
            // Keeps the low 24 bits of each pixel as RRGGBB, which fits the usual 24-bit TrueColor
            // layout, and forces alpha to opaque.
            pixels.resize(std::size_t(width) * std::size_t(height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                        0xff000000u | std::uint32_t(XGetPixel(image, x, y) & 0xffffffu);
            XDestroyImage(image);
            ok = true;
        }
    }
    XCloseDisplay(display);
    return ok;
}

namespace {

// Depth-first search that returns the first exact title match, or 0. A window's own title is
// checked before the depth limit, so with the root at depth 0 windows down to depth 4 are
// compared.
unsigned long search(Display* display, Window window, const char* title, int depth)
{
    // JUCE names its windows in UTF-8, which XFetchName does not return.
    XTextProperty name{};
    if (XGetWMName(display, window, &name) != 0 && name.value != nullptr) {
        const bool match = std::strlen(title) == name.nitems &&
                           std::memcmp(name.value, title, name.nitems) == 0;
        XFree(name.value);
        if (match)
            return window;
    }
    if (depth > 3)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i)
            found = search(display, children[i], title, depth + 1);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

} // namespace

// Width and height keep the caller's values when no window matches or its attributes cannot be
// read.
unsigned long findWindow(const char* title, int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    const unsigned long window = search(display, DefaultRootWindow(display), title, 0);
    XWindowAttributes attributes;
    if (window != 0 && XGetWindowAttributes(display, Window(window), &attributes) != 0) {
        width = attributes.width;
        height = attributes.height;
    }
    XCloseDisplay(display);
    return window;
}

} // namespace halvox::hosttest
