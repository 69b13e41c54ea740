// elastrack-latency: input-to-screen latency of the real program. Starts `elastrack` on the
// display in DISPLAY (a private X server, see bench/latency.sh) with the given resource file,
// presses in its drag area through XTEST, then moves the pointer back and forth between two
// corners a few pixels apart, as a hand moves it during a drag, and after each move reads a
// few pixels of the screen until the band's new corner shows there. Prints
//
//   LATENCY W H MOVES median_ms p90_ms p99_ms max_ms
//
// with W x H the dialog window's size, then releases the button and ends the program with
// Return.
//
//   elastrack-latency --program PATH --resources FILE [--moves N] [--pause-ms P]
//                     [--distance D]
//
// The band is anchored at 5% of the drag area's width and height from its top-left corner and
// its corner goes between 90% and D pixels (default 3) further right and down. Each corner lies
// outside the other band's rectangle and oval, so the only thing drawn on the two pixels
// watched at the new corner (the last two of the frame's bottom edge) is the new frame, whose
// checkerboard inverts exactly one of them. Each move therefore changes what the watched pixels
// show, and the change is there only once the new figure has reached the screen. (A distance
// that breaks this is refused before the first timed move.)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "resources/DialogTemplate.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The program under measure, once started; a failure ends it too.
pid_t child = 0;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "elastrack-latency: %s\n", why.c_str());
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::exit(1);
}

// Set while the window tree is walked: a window that another client destroys between the walk
// and the questions about it is not an error then, only not the window sought (the question's
// reply says it failed).
bool walkingTree = false;

int refused(Display* display, XErrorEvent* e) {
    if (walkingTree && e->error_code == BadWindow)
        return 0;
    char text[200] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    fail(std::string("the X server refused a request: ") + text);
}

int connectionLost(Display*) {
    fail("lost the connection to the display");
}

struct Options {
    std::string program;
    std::string resources;
    int moves = 200;
    int pauseMs = 5;
    int distance = 3;
};

Options parseOptions(int argc, char** argv) {
    const auto usage = [](const std::string& why) {
        std::fprintf(stderr,
                     "elastrack-latency: %s\nusage: elastrack-latency --program PATH --resources "
                     "FILE [--moves N] [--pause-ms P] [--distance D]\n",
                     why.c_str());
        std::exit(2);
    };
    Options o;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            usage("missing value after " + arg);
        const std::string value = argv[i + 1];
        if (arg == "--program") {
            o.program = value;
        } else if (arg == "--resources") {
            o.resources = value;
        } else if (arg == "--moves" || arg == "--pause-ms" || arg == "--distance") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            const bool pause = arg == "--pause-ms";
            if (*end != '\0' || n < (pause ? 0 : 1) || n > 1'000'000)
                usage(arg + " takes a whole number" + (pause ? "" : " from 1"));
            (arg == "--moves" ? o.moves : pause ? o.pauseMs : o.distance) = static_cast<int>(n);
        } else {
            usage("unknown option " + arg);
        }
    }
    if (o.program.empty() || o.resources.empty())
        usage("the program and the resource file are needed");
    return o;
}

struct Point {
    int x, y;
};

// The program's top-level window, once it is mapped: the one whose _NET_WM_PID is `pid`. Other
// clients (and the program itself, which opens hidden windows while it starts) may destroy any
// window of the tree while it is walked; those are passed over.
std::optional<Window> findWindow(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return found;
    walkingTree = true;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data != nullptr && format == 32 && items == 1 &&
            static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable)
                found = children[i];
        }
        if (data != nullptr)
            XFree(data);
    }
    walkingTree = false;
    if (children != nullptr)
        XFree(children);
    return found;
}

// The colours of `w` x `h` pixels of the screen from `at`, row by row, as 0xRRGGBB.
std::vector<unsigned long> readPixels(Display* display, Point at, int w, int h = 1) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), at.x, at.y, static_cast<unsigned>(w),
                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr)
        fail("cannot read the screen");
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

// Whether the two watched pixels show the frame: exactly one of them inverted.
bool showsFrame(const std::vector<unsigned long>& now, const std::vector<unsigned long>& before) {
    const bool first = now[0] == (before[0] ^ 0xFFFFFF), second = now[1] == (before[1] ^ 0xFFFFFF);
    return (first && now[1] == before[1]) || (second && now[0] == before[0]);
}

// Waits for the program to end, for a few seconds at most; then it is stopped.
int finish() {
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            child = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail("the program did not end after Return");
}

double percentile(const std::vector<double>& sorted, double p) {
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(at, 1) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    const tb::TemplateLookup lookup = tb::loadDialogTemplate(o.resources, 1234);
    if (!lookup)
        fail(lookup.error());
    if (!*lookup)
        fail(o.resources + ": holds no dialog 1234");
    const tb::DialogTemplate* dialog = &**lookup;
    const auto area = std::find_if(dialog->items.begin(), dialog->items.end(), [](const auto& i) {
        return i.kind == tb::ItemKind::UserItem && i.enabled;
    });
    if (area == dialog->items.end())
        fail(o.resources + ": dialog 1234 has no drag area (an enabled user item)");
    const int width = dialog->bounds.right - dialog->bounds.left;
    const int height = dialog->bounds.bottom - dialog->bounds.top;
    const tb::Rect r = area->rect;
    const auto within = [&](double f) {
        return Point{static_cast<int>(std::lround(r.left + f * (r.right - r.left))),
                     static_cast<int>(std::lround(r.top + f * (r.bottom - r.top)))};
    };
    const Point anchor = within(0.05);
    const Point near = within(0.9);
    const Point corners[2] = {near, {near.x + o.distance, near.y + o.distance}};
    if (corners[1].x > width || corners[1].y > height)
        fail("the band's corners must lie inside the window; take a shorter distance");

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        fail("cannot open the display");
    XSetErrorHandler(refused);
    XSetIOErrorHandler(connectionLost);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("the display has no XTEST");

    setenv("TOOLBOX_RESOURCES", o.resources.c_str(), 1);
    unsetenv("TOOLBOX_HOST");
    char* const childArgv[] = {const_cast<char*>(o.program.c_str()), nullptr};
    if (posix_spawn(&child, o.program.c_str(), nullptr, nullptr, childArgv, environ) != 0) {
        child = 0;
        fail("cannot start " + o.program);
    }

    std::optional<Window> window;
    for (int i = 0; i < 200 && !window; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(child, nullptr, WNOHANG) == child) {
            child = 0;
            fail(o.program + " ended before it showed its window");
        }
        window = findWindow(display, child);
    }
    if (!window)
        fail(o.program + " showed no window within 10 s");
    Window unused = 0;
    Point origin{0, 0};
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &origin.x, &origin.y,
                          &unused);
    const auto global = [&](Point p) { return Point{origin.x + p.x, origin.y + p.y}; };
    // The two pixels watched for a band whose corner (the pointer) is at `p`.
    const auto watched = [&](Point p) { return global({p.x - 2, p.y - 1}); };

    // What the screen shows at the watched pixels before the drag, once the dialog is drawn:
    // when the whole window has shown the same for a while.
    std::vector<unsigned long> shown, last;
    for (int settled = 0, tries = 0; settled < 3; ++tries) {
        if (tries == 200)
            fail("the dialog's drawing did not settle within 10 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = readPixels(display, global({0, 0}), width, height);
        settled = shown == last ? settled + 1 : 0;
        last.swap(shown);
    }
    std::vector<unsigned long> before[2];
    for (int c = 0; c < 2; ++c)
        before[c] = readPixels(display, watched(corners[c]), 2);

    const int screen = DefaultScreen(display);
    const auto moveTo = [&](Point p) {
        const Point g = global(p);
        XTestFakeMotionEvent(display, screen, g.x, g.y, CurrentTime);
        XFlush(display);
    };
    // Moves the pointer to corner `c` and returns how long the new corner took to show.
    const auto timedMove = [&](int c) {
        if (showsFrame(readPixels(display, watched(corners[c]), 2), before[c]))
            fail("the band's new corner shows before the move: the corners are too far apart");
        const Clock::time_point start = Clock::now();
        moveTo(corners[c]);
        while (!showsFrame(readPixels(display, watched(corners[c]), 2), before[c])) {
            if (Clock::now() - start > std::chrono::seconds(2))
                fail("the band's corner did not show within 2 s of a move");
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };

    moveTo(anchor);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    // The program takes the anchor from where the pointer is when it sees the press, so the
    // pointer stays there until it surely has.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    timedMove(0);  // the first figure of the drag, not counted
    std::vector<double> latencies;
    for (int i = 0; i < o.moves; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(o.pauseMs));
        latencies.push_back(timedMove((i + 1) % 2));
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const KeyCode ret = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, ret, True, CurrentTime);
    XTestFakeKeyEvent(display, ret, False, CurrentTime);
    XSync(display, False);
    const int status = finish();
    XCloseDisplay(display);
    if (status != 0)
        fail(o.program + " ended with status " + std::to_string(status));

    std::sort(latencies.begin(), latencies.end());
    std::printf("LATENCY %d %d %d %.3f %.3f %.3f %.3f\n", width, height, o.moves,
                percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99),
                latencies.back());
    return 0;
}
