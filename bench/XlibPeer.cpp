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
#include <cstdio>
#include <cstdlib>

#include "DragRun.h"
#include "ShownWindow.h"

namespace {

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
    const bench::DragOptions o = bench::parseDragOptions(argc, argv, "xlib-peer", false);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xlib-peer: cannot open the display\n");
        return 1;
    }
    const Window window = bench::openShownWindow(display, o.width, o.height);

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

    bench::timeDrags(o, [&] {
        const bench::PathPoint anchor = bench::pathAnchor(o.pathCase, o.width, o.height);
        bench::PathPoint corner = anchor;
        drawFigure(display, window, gc, anchor, corner);
        XSync(display, False);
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
    });
    XFreeGC(display, gc);
    XFreePixmap(display, stipple);
    XCloseDisplay(display);
    return 0;
}
