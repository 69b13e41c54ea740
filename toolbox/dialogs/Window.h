// A window on the host with the port that draws into it. The port's local (0, 0) is the
// window's content corner, and its flushes go to the host window.
#pragma once

#include <memory>

#include "core/LiveCount.h"
#include "core/Port.h"
#include "host/Host.h"

namespace tb {

// A position in a window's local coordinates: (0, 0) is its content's top-left pixel.
struct LocalPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const LocalPoint&, const LocalPoint&) = default;
};

class Window : public Counted<Window> {
  public:
    // The window the host opened, with a port of the window's size drawing into it.
    explicit Window(std::unique_ptr<HostWindow> opened);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Port& port() { return port_; }
    const Port& port() const { return port_; }
    HostWindow& hostWindow() { return *hostWindow_; }
    const HostWindow& hostWindow() const { return *hostWindow_; }

    // A global position in the port's local coordinates, where the window is now.
    LocalPoint toLocal(GlobalPoint global) const;
    // Puts the port's global origin on the window's content corner again, after the window
    // system may have moved the window.
    void followHost();

  private:
    std::unique_ptr<HostWindow> hostWindow_;
    Port port_;
};

}  // namespace tb
