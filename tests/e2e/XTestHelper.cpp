// What the end-to-end tests need from the X server that xdotool does not do, since the test
// server mostly runs no window manager:
//   x11-test-helper close WINDOW
//       Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
//   x11-test-helper cover LEFT TOP WIDTH HEIGHT MILLISECONDS
//       Lays a black window over the area for a while and takes it away again, so the windows
//       beneath must repaint what it hid.
//   x11-test-helper churn MILLISECONDS
//       Opens and closes top-level windows (never shown) as fast as the server takes them for a
//       while, as a busy desktop does, so that a client walking the window tree meets windows
//       that are gone by the time it asks about them.
//   x11-test-helper wait-for-window-manager MILLISECONDS
//       Returns once a window manager has taken the screen, as it says on the root window
//       (_NET_SUPPORTING_WM_CHECK naming a window that names itself); fails after the time.
// Uses the display in DISPLAY; ends with status 0 on success, 1 with one line on failure.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int fail(const char* message) {
    std::fprintf(stderr, "x11-test-helper: %s\n", message);
    return EXIT_FAILURE;
}

int closeWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(display, window, False, NoEventMask, &event) == 0) {
        return fail("cannot send the close request");
    }
    XSync(display, False);
    return EXIT_SUCCESS;
}

int cover(Display* display, int left, int top, int width, int height, int milliseconds) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window = XCreateWindow(display, RootWindow(display, screen), left, top, width,
                                        height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    XDestroyWindow(display, window);
    XSync(display, False);
    return EXIT_SUCCESS;
}

int churn(Display* display, int milliseconds) {
    // A few windows are alive at any time, each for a moment: a newer one replaces the oldest.
    std::array<Window, 16> alive{};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (std::size_t i = 0; std::chrono::steady_clock::now() < end; i = (i + 1) % alive.size()) {
        if (alive[i] != 0)
            XDestroyWindow(display, alive[i]);
        alive[i] = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // Beneath every other window, where a walk of the tree from the bottom meets it first.
        XLowerWindow(display, alive[i]);
        XSync(display, False);
    }
    return EXIT_SUCCESS;
}

// The window a property of `window` names, or 0.
Window windowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        named = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr)
        XFree(data);
    return named;
}

int ignoreRefusal(Display*, XErrorEvent*) {
    return 0;
}

int waitForWindowManager(Display* display, int milliseconds) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // The window named may be gone by the time it is asked about.
    XSetErrorHandler(ignoreRefusal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        const Window named = windowProperty(display, DefaultRootWindow(display), check);
        if (named != 0 && windowProperty(display, named, check) == named)
            return EXIT_SUCCESS;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fail("no window manager took the screen in time");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool closing = command == "close" && argc == 3;
    const bool covering = command == "cover" && argc == 7;
    const bool churning = command == "churn" && argc == 3;
    const bool waiting = command == "wait-for-window-manager" && argc == 3;
    if (!closing && !covering && !churning && !waiting) {
        return fail(
            "usage: close WINDOW | cover LEFT TOP WIDTH HEIGHT MILLISECONDS | churn MILLISECONDS "
            "| wait-for-window-manager MILLISECONDS");
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("cannot open the display");
    const int status = closing   ? closeWindow(display, std::strtoul(argv[2], nullptr, 0))
                       : waiting ? waitForWindowManager(display, std::atoi(argv[2]))
                       : churning
                           ? churn(display, std::atoi(argv[2]))
                           : cover(display, std::atoi(argv[2]), std::atoi(argv[3]),
                                   std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    XCloseDisplay(display);
    return status;
}
