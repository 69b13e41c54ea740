// present-shapes: what the X server takes fastest for the boxes a drag step changes. Records
// the changed boxes of every step of the big band's path in a port (exact runs), then replays
// them into a window through a shared-memory image, in several shapes, alternating, timing each
// step up to the server's answer (XSync):
//   boxes              one XShmPutImage per exact run
//   clipped            the exact runs as the clip of one XShmPutImage of their bounding box
//   rows32gap96        the runs of each band of 32 rows joined into one box where less than 96
//                      columns apart, each box put on its own (the window host's first design)
//   rowsBgapGclipped   the runs of each band of B rows joined where less than G columns apart,
//                      as the clip of one XShmPutImage
//
// The server's time is not the whole story: the client converts every pixel it sends into the
// image first, so shapes that send more cost the client more (elastrack-bench --host sdl
// measures the whole step).
//
//   present-shapes [--size WxH] [--steps N] [--rounds R]
//
// Prints one line per shape: `SHAPE name us_per_step boxes_per_step pixels_per_step`, the
// median over the rounds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DragPath.h"
#include "ShownWindow.h"
#include "core/Port.h"

namespace {

struct Recorder : tb::Screen {
    std::vector<std::vector<tb::Box>> steps;
    void present(const tb::PixelBuffer&, const std::vector<tb::Box>& areas) override {
        steps.push_back(areas);
    }
};

std::vector<std::vector<tb::Box>> recordBigPath(int w, int h, int steps) {
    Recorder recorder;
    tb::Port port(w, h, &recorder);
    port.pen() = {tb::TransferMode::Xor, {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}}};
    const auto draw = [&](const tb::Rect& r) {
        const tb::Rect n{std::min(r.top, r.bottom), std::min(r.left, r.right),
                         std::max(r.top, r.bottom), std::max(r.left, r.right)};
        port.frameRect(n);
        for (int a = 0; a < 360; a += 60)
            port.paintArc(n, a, 45);
    };
    const bench::PathPoint a = bench::pathAnchor(bench::PathCase::Big, w, h);
    tb::Rect r{static_cast<short>(a.v), static_cast<short>(a.h), static_cast<short>(a.v),
               static_cast<short>(a.h)};
    draw(r);
    port.flush(port.visibleRegion());
    recorder.steps.clear();
    for (int i = 0; i < steps; ++i) {
        const bench::PathPoint p = bench::pathPointer(bench::PathCase::Big, w, h, i, steps);
        if (p.h == r.right && p.v == r.bottom)
            continue;
        draw(r);
        r.bottom = static_cast<short>(p.v);
        r.right = static_cast<short>(p.h);
        draw(r);
        port.flush(port.visibleRegion());
    }
    return recorder.steps;
}

// The boxes' rows in bands of `band` rows, runs closer than `gap` columns joined.
std::vector<tb::Box> banded(const std::vector<tb::Box>& boxes, int band, int gap) {
    std::map<int, std::vector<std::pair<int, int>>> bands;
    for (const tb::Box& b : boxes) {
        for (int y = b.top / band * band; y < b.bottom; y += band)
            bands[y].push_back({b.left, b.right});
    }
    std::vector<tb::Box> out;
    for (auto& [top, runs] : bands) {
        std::sort(runs.begin(), runs.end());
        int from = runs[0].first, to = runs[0].second;
        for (std::size_t i = 1; i <= runs.size(); ++i) {
            if (i < runs.size() && runs[i].first <= to + gap) {
                to = std::max(to, runs[i].second);
                continue;
            }
            out.push_back(tb::Box::ltrb(from, top, to, top + band));
            if (i < runs.size()) {
                from = runs[i].first;
                to = runs[i].second;
            }
        }
    }
    return out;
}

XRectangle rectangle(const tb::Box& b) {
    return {static_cast<short>(b.left), static_cast<short>(b.top),
            static_cast<unsigned short>(b.width()), static_cast<unsigned short>(b.height())};
}

int number(const char* text) {
    return std::atoi(text);
}

}  // namespace

int main(int argc, char** argv) {
    int w = 1920, h = 1080, steps = 2000, rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        else if (arg == "--steps")
            steps = number(argv[i + 1]);
        else if (arg == "--rounds")
            rounds = number(argv[i + 1]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "present-shapes: cannot open the display with shared memory\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = bench::openShownWindow(display, w, h);
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &segment, w, h);
    segment.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * h, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    const auto recorded = recordBigPath(w, h, steps);
    struct Shape {
        std::string name;
        std::vector<std::vector<tb::Box>> steps;
        bool clip;
        bool banded = false;
    };
    std::vector<Shape> shapes = {{"boxes", recorded, false}, {"clipped", recorded, true}};
    {
        Shape before{"rows32gap96", {}, false};
        for (const auto& s : recorded)
            before.steps.push_back(banded(s, 32, 96));
        shapes.push_back(std::move(before));
    }
    for (int band : {2, 4, 6, 8, 12, 16}) {
        for (int gap : {4, 8, 16, 32}) {
            Shape shape{"rows" + std::to_string(band) + "gap" + std::to_string(gap) + "clipped",
                        {},
                        true,
                        true};
            for (const auto& s : recorded)
                shape.steps.push_back(banded(s, band, gap));
            shapes.push_back(std::move(shape));
        }
    }

    std::map<std::string, std::vector<double>> timings;
    std::vector<XRectangle> rects;
    for (int round = 0; round < rounds; ++round) {
        for (const Shape& shape : shapes) {
            const auto begin = std::chrono::steady_clock::now();
            for (const auto& boxes : shape.steps) {
                if (boxes.empty())
                    continue;
                if (shape.clip) {
                    rects.clear();
                    tb::Box all;
                    for (const tb::Box& b : boxes) {
                        rects.push_back(rectangle(b));
                        all = tb::unite(all, b);
                    }
                    XSetClipRectangles(display, gc, 0, 0, rects.data(),
                                       static_cast<int>(rects.size()),
                                       shape.banded ? YXBanded : YXSorted);
                    XShmPutImage(display, window, gc, image, all.left, all.top, all.left, all.top,
                                 all.width(), all.height(), False);
                } else {
                    XSetClipMask(display, gc, None);
                    for (const tb::Box& b : boxes)
                        XShmPutImage(display, window, gc, image, b.left, b.top, b.left, b.top,
                                     b.width(), b.height(), False);
                }
                XSync(display, False);
            }
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - begin;
            timings[shape.name].push_back(took.count() / shape.steps.size());
        }
    }
    for (const Shape& shape : shapes) {
        double boxes = 0, pixels = 0;
        for (const auto& s : shape.steps) {
            boxes += s.size();
            for (const tb::Box& b : s)
                pixels += b.area();
        }
        auto& t = timings[shape.name];
        std::sort(t.begin(), t.end());
        std::printf("SHAPE %s %.1f %.0f %.0f\n", shape.name.c_str(), t[t.size() / 2],
                    boxes / shape.steps.size(), pixels / shape.steps.size());
    }
    XCloseDisplay(display);
    return 0;
}
