// A plain window for the benchmarks that draw through Xlib themselves: white, at (40, 40), mapped
// and shown (its first expose taken) before it is returned, so that no drawing is timed
// against a window the server does not show yet.
#pragma once

#include <X11/Xlib.h>

namespace bench {

inline Window openShownWindow(Display* display, int width, int height) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 40, 40, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, 0, WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapRaised(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != Expose);
    return window;
}

}  // namespace bench
