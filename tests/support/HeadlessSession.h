// A fresh toolbox context on the headless host for one test, with a window-backed port whose
// background has some texture, so that a wrongly erased pixel cannot hide on plain white.
#pragma once

#include <memory>

#include "core/Port.h"
#include "host/headless/HeadlessHost.h"
#include "support/TestContext.h"

namespace support {

class HeadlessSession : public TestContext<> {
  public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    static constexpr int kLeft = 300;  // where the window's content lies on the screen
    static constexpr int kTop = 200;
    // Stripes three rows high every six rows, and over them one patch of another colour.
    static constexpr int kStripePeriod = 6;
    static constexpr int kStripeHeight = 3;
    static constexpr tb::Box kPatch = tb::Box::ltrb(40, 30, 90, 70);

    HeadlessSession() {
        window = host->openWindow({"test", tb::Box::xywh(kLeft, kTop, kWidth, kHeight)});
        port = std::make_unique<tb::Port>(kWidth, kHeight, window.get());
        port->setGlobalOrigin(kLeft, kTop);
        port->fillBox(port->bounds(), tb::kWhite);
        for (int y = 0; y < kHeight; y += kStripePeriod)
            port->fillBox(tb::Box::ltrb(0, y, kWidth, y + kStripeHeight),
                          0x00102030u + 0x00010203u * y);
        port->fillBox(kPatch, 0x00C08040);
        port->flush(port->visibleRegion());
    }

    // Global position of a point in the port's local coordinates.
    static tb::GlobalPoint at(int h, int v) { return {kLeft + h, kTop + v}; }
    tb::HeadlessWindow& shown() { return *static_cast<tb::HeadlessWindow*>(window.get()); }

    std::unique_ptr<tb::HostWindow> window;
    std::unique_ptr<tb::Port> port;
};

}  // namespace support
