// The left mouse button as the compositor tells this program of it, through a pointer of the
// host's own beside SDL's. SDL keeps its own idea of the buttons: when the compositor takes the
// pointer away during a drag (sway does when an output is turned off or on) it sends no release,
// so SDL goes on thinking the button is down and then drops the next press as no change. A
// pointer of our own sees that press, and every other, as the compositor sends it.
#pragma once

#include <memory>
#include <vector>

#include "host/sdl/WindowSystem.h"

namespace tb {

class WaylandButton {
  public:
    virtual ~WaylandButton() = default;
    // The presses and releases of the left button over this program's windows since the last
    // call, in order, from what has been read from the compositor (SDL reads for both); never
    // waits.
    virtual std::vector<ButtonChange> takeChanges() = 0;
};

// Null when the compositor offers no seat, or the connection has gone.
std::unique_ptr<WaylandButton> makeWaylandButton(void* display);

}  // namespace tb
