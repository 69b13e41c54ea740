// A page of the browser host alone, for the browser tests. It opens one window at (40, 60) of
// 64x48 pixels and shows a pattern in which every pixel's red, green and blue differ, then paints
// the whole buffer one colour but presents only a box of it. Then it reports, one line each, what
// the host tells it: a press and where the button was released, and keys, until the window is
// asked to close, with the number of polls that saw the button held after each press.
#include <cstdio>
#include <memory>

#include "core/PixelBuffer.h"
#include "host/browser/BrowserHost.h"
#include "support/KeyName.h"

namespace {

constexpr tb::Box kFrame = tb::Box::ltrb(40, 60, 40 + 64, 60 + 48);
constexpr tb::Box kPresentedAlone = tb::Box::ltrb(8, 4, 24, 12);
constexpr tb::Pixel kPaintedOver = 0x00C08040;

tb::Pixel patternAt(int x, int y) {
    return static_cast<tb::Pixel>((x * 4) << 16 | (y * 5) << 8 | (255 - x - y));
}

}  // namespace

int main() {
    tb::BrowserHost host;
    std::unique_ptr<tb::HostWindow> window = host.openWindow({"Host probe", kFrame});
    if (!window) {
        std::fprintf(stderr, "host-probe: no window\n");
        return 1;
    }
    tb::PixelBuffer pixels(kFrame.width(), kFrame.height());
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            pixels.at(x, y) = patternAt(x, y);
    }
    window->present(pixels, {pixels.bounds()});
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            pixels.at(x, y) = kPaintedOver;
    }
    window->present(pixels, {kPresentedAlone});
    std::printf("shown\n");

    for (;;) {
        const tb::InputEvent e = host.nextEvent();
        switch (e.kind) {
            case tb::InputEvent::Kind::Press: {
                std::printf("press %d %d\n", e.where.x, e.where.y);
                int held = 0;
                for (host.pollButton(); host.buttonDown(); host.pollButton())
                    ++held;
                const tb::GlobalPoint at = host.pointer();
                std::printf("released %d %d, seen held by %d polls\n", at.x, at.y, held);
                break;
            }
            case tb::InputEvent::Kind::Key:
                std::printf("key %s\n", support::keyName(e.key));
                break;
            case tb::InputEvent::Kind::Close:
                std::printf("close\n");
                return 0;
            case tb::InputEvent::Kind::Release:
                break;
        }
    }
}
