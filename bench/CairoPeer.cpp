// cairo-peer: the same drag as elastrack-bench, drawn the way a present-day toolkit program
// draws such a band without exclusive-or. It keeps a copy of the window's content from before
// the drag; each step copies the old figure's bounding box back from that copy into its back
// buffer, paints the new figure with cairo (the frame and the six wedges, filled with the
// same one-pixel checkerboard, without antialiasing), and sends the union of the old and new
// boxes to the window from shared memory, with XSync after every step.
//
//   cairo-peer --size WxH --case big|small|far --steps N [--runs R]
//
// Prints the same RESULT line as elastrack-bench. The back buffer is a shared-memory XImage
// whose pixels are a cairo image surface, so nothing is copied on the way to the X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "DragRun.h"
#include "ShownWindow.h"

namespace {

// Set by the handler below while the shared-memory attach is tried.
bool attachRefused = false;

int noteAttachRefused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

int fail(const char* message) {
    std::fprintf(stderr, "cairo-peer: %s\n", message);
    return 1;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

Box unite(const Box& a, const Box& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The figure's bounding box for the rectangle spanning a and b, clipped to the window.
Box figureBox(bench::PathPoint a, bench::PathPoint b, int width, int height) {
    Box box{std::max(std::min(a.h, b.h), 0), std::max(std::min(a.v, b.v), 0),
            std::min(std::max(a.h, b.h), width), std::min(std::max(a.v, b.v), height)};
    if (box.empty() || a.h == b.h || a.v == b.v)
        return {};
    return box;
}

// The band figure for the rectangle spanning a and b: the one-pixel frame and the six
// 45-degree wedges of the inscribed oval, clockwise from 12 o'clock every 60 degrees, in one
// path filled with the checkerboard source already set.
void paintFigure(cairo_t* cr, bench::PathPoint a, bench::PathPoint b) {
    const double left = std::min(a.h, b.h), top = std::min(a.v, b.v);
    const double width = std::abs(a.h - b.h), height = std::abs(a.v - b.v);
    if (width == 0 || height == 0)
        return;
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, left, top, width, height);
    if (width > 2 && height > 2)
        cairo_rectangle(cr, left + 1, top + 1, width - 2, height - 2);
    cairo_fill(cr);

    // cairo's angles run clockwise from 3 o'clock on the screen.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double degree = std::numbers::pi / 180;
    for (int start = 0; start < 360; start += 60) {
        cairo_save(cr);
        cairo_translate(cr, left + width / 2, top + height / 2);
        cairo_scale(cr, width / 2, height / 2);
        cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 1, (start - 90) * degree, (start + 45 - 90) * degree);
        cairo_close_path(cr);
        cairo_restore(cr);
    }
    cairo_fill(cr);
}

// Restores `box` of the back buffer from the copy of the content before the drag.
void restore(cairo_t* cr, cairo_surface_t* background, const Box& box) {
    if (box.empty())
        return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, background, 0, 0);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A back buffer in shared memory that the X server reads and cairo draws in.
class SharedBuffer {
  public:
    SharedBuffer(Display* display, Visual* visual, int depth, int width, int height)
        : display_(display) {
        image_ =
            XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ == nullptr)
            return;
        segment_.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                   IPC_CREAT | 0600);
        if (segment_.shmid < 0)
            return;
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
            // A server elsewhere cannot reach our memory and refuses the attach.
            XSync(display, False);
            attachRefused = false;
            const XErrorHandler previous = XSetErrorHandler(noteAttachRefused);
            XShmAttach(display, &segment_);
            XSync(display, False);
            XSetErrorHandler(previous);
            attached_ = !attachRefused;
        }
        // The segment goes away with the last process that has it attached.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
    ~SharedBuffer() {
        if (attached_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
        }
        if (segment_.shmaddr != nullptr && segment_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment_.shmaddr);
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    SharedBuffer(const SharedBuffer&) = delete;
    SharedBuffer& operator=(const SharedBuffer&) = delete;

    bool attached() const { return attached_; }
    XImage* image() const { return image_; }

  private:
    Display* display_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool attached_ = false;
};

// Runs the timed drags on `display`; returns the program's status.
int drag(Display* display, const bench::DragOptions& o) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    // cairo's RGB24 images are 32-bit pixels 0x00RRGGBB in the machine's byte order.
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF)
        return fail("the display's default visual is not 24-bit 0xRRGGBB");
    if (!XShmQueryExtension(display))
        return fail("the display has no shared-memory images (MIT-SHM)");
    SharedBuffer buffer(display, visual, 24, o.width, o.height);
    XImage* image = buffer.image();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, o.width);
    if (!buffer.attached() || image->bits_per_pixel != 32 || image->bytes_per_line != stride ||
        image->byte_order != (std::endian::native == std::endian::little ? LSBFirst : MSBFirst))
        return fail("cannot share an image of the window's format with the display");

    const Window window = bench::openShownWindow(display, o.width, o.height);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetGraphicsExposures(display, gc, False);

    // The content before the drag, as xlib-peer's window shows it: white.
    cairo_surface_t* background = cairo_image_surface_create(CAIRO_FORMAT_RGB24, o.width, o.height);
    cairo_t* bg = cairo_create(background);
    cairo_set_source_rgb(bg, 1, 1, 1);
    cairo_paint(bg);
    cairo_destroy(bg);

    cairo_surface_t* back =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data),
                                            CAIRO_FORMAT_RGB24, o.width, o.height, stride);
    cairo_t* cr = cairo_create(back);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    restore(cr, background, {0, 0, o.width, o.height});

    // The checkerboard: black where the pattern's bit is set, the content showing through
    // elsewhere, in the same phase as xlib-peer's stipple (set where x + y is odd).
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_flush(tile);
    unsigned char* tilePixels = cairo_image_surface_get_data(tile);
    const int tileStride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(tilePixels + y * tileStride);
        for (int x = 0; x < 2; ++x)
            row[x] = (x + y) % 2 == 1 ? 0xFF000000u : 0x00000000u;
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* checkerboard = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(checkerboard, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(checkerboard, CAIRO_FILTER_NEAREST);

    const auto send = [&](const Box& box) {
        cairo_surface_flush(back);
        if (!box.empty()) {
            XShmPutImage(display, window, gc, image, box.left, box.top, box.left, box.top,
                         static_cast<unsigned>(box.right - box.left),
                         static_cast<unsigned>(box.bottom - box.top), False);
        }
        XSync(display, False);
    };
    send({0, 0, o.width, o.height});

    bench::timeDrags(o, [&] {
        const bench::PathPoint anchor = bench::pathAnchor(o.pathCase, o.width, o.height);
        bench::PathPoint corner = anchor;
        for (int i = 0; i < o.steps; ++i) {
            const bench::PathPoint next =
                bench::pathPointer(o.pathCase, o.width, o.height, i, o.steps);
            if (next.h == corner.h && next.v == corner.v)
                continue;
            const Box old = figureBox(anchor, corner, o.width, o.height);
            const Box now = figureBox(anchor, next, o.width, o.height);
            corner = next;
            restore(cr, background, old);
            cairo_set_source(cr, checkerboard);
            paintFigure(cr, anchor, corner);
            send(unite(old, now));
        }
        const Box last = figureBox(anchor, corner, o.width, o.height);
        restore(cr, background, last);
        send(last);
    });

    int status = 0;
    if (const cairo_status_t s = cairo_status(cr); s != CAIRO_STATUS_SUCCESS)
        status = fail(cairo_status_to_string(s));
    cairo_pattern_destroy(checkerboard);
    cairo_surface_destroy(tile);
    cairo_destroy(cr);
    cairo_surface_destroy(back);
    cairo_surface_destroy(background);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::DragOptions o = bench::parseDragOptions(argc, argv, "cairo-peer", false);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("cannot open the display");
    const int status = drag(display, o);
    XCloseDisplay(display);
    cairo_debug_reset_static_data();
    return status;
}
