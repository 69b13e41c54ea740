// A small program over the default host for the end-to-end tests: it opens one window, shows
// a pattern that encodes each pixel's position, reports on standard output every event the
// host delivers, and follows each press like the band tracker does (a tight poll of the
// button and the pointer, the band figure in exclusive-or, one flush per change).
//
//   host-probe LEFT TOP WIDTH HEIGHT TITLE
//       Runs the window. Lines written: "ready L T W H", "press X Y", "drag X Y",
//       "up X Y" (the tracker saw the button go up), "release X Y", "key return|enter|escape|
//       other", "close" (then it ends with status 0). Positions are global.
//   host-probe --band-mask WIDTH HEIGHT AH AV H V
//       Writes which pixels of a WIDTH x HEIGHT window the band figure from anchor (AH, AV) to
//       (H, V) inverts, as a plain PBM image; the tests compare screenshots with it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/Port.h"
#include "runtime/Context.h"
#include "support/Gray.h"
#include "support/KeyName.h"

namespace {

using support::kGray;

// Each pixel names its place: red is x, green is y (both modulo 256), blue a fixed mark.
tb::Pixel positionColour(int x, int y) {
    return static_cast<tb::Pixel>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | 0x5A);
}

std::int16_t toShort(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The figure the tracker draws: the frame of the normalised band and six 45-degree wedges.
void drawBand(tb::Port& port, tb::Point anchor, tb::Point corner) {
    tb::Rect r{std::min(anchor.v, corner.v), std::min(anchor.h, corner.h),
               std::max(anchor.v, corner.v), std::max(anchor.h, corner.h)};
    port.frameRect(r);
    for (int angle = 0; angle < 360; angle += 60)
        port.paintArc(r, angle, 45);
}

tb::Point toLocal(const tb::Port& port, tb::GlobalPoint p) {
    return {toShort(p.y - port.globalTop()), toShort(p.x - port.globalLeft())};
}

void say(const char* what, tb::GlobalPoint p) {
    std::printf("%s %d %d\n", what, p.x, p.y);
    std::fflush(stdout);
}

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void track(tb::Host& host, tb::Port& port) {
    host.takeInput();
    const tb::Point anchor = toLocal(port, host.pointer());
    tb::GlobalPoint last = host.pointer();
    tb::Point corner = toLocal(port, last);
    drawBand(port, anchor, corner);
    port.flush(port.visibleRegion());
    for (host.pollButton(); host.buttonDown(); host.pollButton()) {
        const tb::GlobalPoint now = host.pointer();
        if (now == last)
            continue;
        drawBand(port, anchor, corner);
        corner = toLocal(port, now);
        drawBand(port, anchor, corner);
        port.flush(port.visibleRegion());
        last = now;
        say("drag", now);
    }
    drawBand(port, anchor, corner);
    port.flush(port.visibleRegion());
    say("up", last);
}

int runWindow(const tb::Box& frame, const std::string& title) {
    const std::unique_ptr<tb::Host> host = tb::makeDefaultHost();
    host->showArrowCursor();
    const std::unique_ptr<tb::HostWindow> window = host->openWindow({title, frame});
    const tb::Box shown = window->frame();
    tb::Port port(shown.width(), shown.height(), window.get());
    port.setGlobalOrigin(shown.left, shown.top);
    tb::PixelBuffer pattern(shown.width(), shown.height());
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x)
            pattern.at(x, y) = positionColour(x, y);
    }
    port.drawImage(pattern, 0, 0);
    port.flush(port.visibleRegion());
    port.pen() = {tb::TransferMode::Xor, kGray};
    std::printf("ready %d %d %d %d\n", shown.left, shown.top, shown.width(), shown.height());
    std::fflush(stdout);

    for (;;) {
        const tb::InputEvent e = host->nextEvent();
        switch (e.kind) {
            case tb::InputEvent::Kind::Press:
                say("press", e.where);
                track(*host, port);
                break;
            case tb::InputEvent::Kind::Release:
                say("release", e.where);
                break;
            case tb::InputEvent::Kind::Key:
                std::printf("key %s\n", support::keyName(e.key));
                std::fflush(stdout);
                break;
            case tb::InputEvent::Kind::Close:
                say("close");
                return EXIT_SUCCESS;
        }
    }
}

int writeBandMask(int width, int height, tb::Point anchor, tb::Point corner) {
    tb::Port port(width, height);
    port.pen() = {tb::TransferMode::Xor, kGray};
    drawBand(port, anchor, corner);
    std::printf("P1\n%d %d\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::putchar(port.pixels().at(x, y) != tb::kWhite ? '1' : '0');
        }
        std::putchar('\n');
    }
    return EXIT_SUCCESS;
}

int number(const char* text) {
    return std::atoi(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::string(argv[1]) == "--band-mask") {
        return writeBandMask(number(argv[2]), number(argv[3]),
                             {toShort(number(argv[5])), toShort(number(argv[4]))},
                             {toShort(number(argv[7])), toShort(number(argv[6]))});
    }
    if (argc == 6) {
        const int left = number(argv[1]);
        const int top = number(argv[2]);
        return runWindow(tb::Box::xywh(left, top, number(argv[3]), number(argv[4])), argv[5]);
    }
    std::fprintf(stderr,
                 "usage: host-probe LEFT TOP WIDTH HEIGHT TITLE\n"
                 "       host-probe --band-mask WIDTH HEIGHT AH AV H V\n");
    return 2;
}
