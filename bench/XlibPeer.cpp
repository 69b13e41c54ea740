// xlib-peer: the same drag as elastrack-bench, drawn by the X server itself: an exclusive-or
// graphics context with a checkerboard stipple, the frame with XDrawRectangle and the six
// wedges with XFillArc in pie-slice mode, and XSync after every step.
//
//   xlib-peer --size WxH --case big|small|far --steps N [--runs R]
//
// Prints the same RESULT line as elastrack-bench.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DragPath.h"

namespace {

struct Options {
    int width = 1920, height = 1080;
    bench::PathCase pathCase = bench::PathCase::Big;
    std::string caseName = "big";
    int steps = 2000;
    int runs = 5;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "xlib-peer: %s\nusage: xlib-peer --size WxH --case big|small|far --steps N "
                 "[--runs R]\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 64 ||
                o.height < 64 || o.width > 8192 || o.height > 8192)
                usage("the size is WxH, each from 64 to 8192");
        } else if (arg == "--case") {
            const auto c = bench::pathCaseNamed(value);
            if (!c)
                usage("the case is big, small or far");
            o.pathCase = *c;
            o.caseName = value;
        } else if (arg == "--steps" || arg == "--runs") {
            const long n = std::strtol(value.c_str(), nullptr, 10);
            if (n < 1 || n > 10'000'000)
                usage("counts are whole numbers from 1");
            (arg == "--steps" ? o.steps : o.runs) = static_cast<int>(n);
        } else {
            usage(("unknown option " + arg).c_str());
        }
    }
    return o;
}

// The band figure for the rectangle spanning a and b. X draws arcs counter-clockwise from
// 3 o'clock in 1/64 degree; the figure's wedges run clockwise from 12 o'clock.
void drawFigure(Display* display, Window window, GC gc, bench::PathPoint a, bench::PathPoint b) {
    const int left = std::min(a.h, b.h), top = std::min(a.v, b.v);
    const int width = std::abs(a.h - b.h), height = std::abs(a.v - b.v);
    if (width == 0 || height == 0)
        return;
    XDrawRectangle(display, window, gc, left, top, static_cast<unsigned>(width - 1),
                   static_cast<unsigned>(height - 1));
    for (int start = 0; start < 360; start += 60) {
        XFillArc(display, window, gc, left, top, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), (90 - start - 45) * 64, 45 * 64);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xlib-peer: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 40, 40, static_cast<unsigned>(o.width),
        static_cast<unsigned>(o.height), 0, 0, WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapRaised(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != Expose);

    static const char checkerboard[] = {'\xAA', '\x55', '\xAA', '\x55',
                                        '\xAA', '\x55', '\xAA', '\x55'};
    const Pixmap stipple = XCreateBitmapFromData(display, window, checkerboard, 8, 8);
    XGCValues values;
    values.function = GXxor;
    values.foreground = 0xFFFFFF;
    values.fill_style = FillStippled;
    values.stipple = stipple;
    values.arc_mode = ArcPieSlice;
    const GC gc = XCreateGC(
        display, window, GCFunction | GCForeground | GCFillStyle | GCStipple | GCArcMode, &values);

    std::vector<double> perStep;
    for (int run = 0; run < o.runs; ++run) {
        const bench::PathPoint anchor = bench::pathAnchor(o.pathCase, o.width, o.height);
        bench::PathPoint corner = anchor;
        drawFigure(display, window, gc, anchor, corner);
        XSync(display, False);
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < o.steps; ++i) {
            const bench::PathPoint next =
                bench::pathPointer(o.pathCase, o.width, o.height, i, o.steps);
            if (next.h == corner.h && next.v == corner.v)
                continue;
            drawFigure(display, window, gc, anchor, corner);
            corner = next;
            drawFigure(display, window, gc, anchor, corner);
            XSync(display, False);
        }
        drawFigure(display, window, gc, anchor, corner);
        XSync(display, False);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - begin;
        perStep.push_back(took.count() / o.steps);
        std::printf("run %d: %.1f steps/s, %.2f us/step\n", run + 1, 1e6 / perStep.back(),
                    perStep.back());
    }
    std::sort(perStep.begin(), perStep.end());
    const double median = perStep[perStep.size() / 2];
    std::printf("min %.2f us/step, max %.2f us/step over %d runs\n", perStep.front(),
                perStep.back(), o.runs);
    std::printf("RESULT %d %d %s %d %.1f %.2f\n", o.width, o.height, o.caseName.c_str(), o.steps,
                1e6 / median, median);
    XFreeGC(display, gc);
    XFreePixmap(display, stipple);
    XCloseDisplay(display);
    return 0;
}
