/*
 * Reads the mouse through the context's host, taking in fresh input before each answer.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "Toolbox.h"
#include "core/Port.h"
#include "dialogs/Window.h"
#include "runtime/Context.h"

using tb::context;

Boolean Button() {
    tb::Host& host = context().host();
    host.pollButton();
    return host.buttonDown();
}

namespace {

// Clamping keeps a far coordinate on its own side: 40000 becomes 32767, where a plain cast would
// wrap to -25536.
std::int16_t clampToShort(long long value) {
    return static_cast<std::int16_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void GetMouse(Point* mouseLoc) {
    if (mouseLoc == nullptr)
        return;
    tb::Context& c = context();
    c.host().takeInput();
    const tb::GlobalPoint global = c.host().pointer();
    const tb::Port* port = c.currentPort();
    // The window system may have moved the port's window since it was last asked.
    if (tb::Window* window = c.windowOf(port))
        window->followHost();
    // With the port's left edge at 40, a pointer at 140 gives h = 100; without a current port the
    // position stays global.
    const long long left = port != nullptr ? port->globalLeft() : 0;
    const long long top = port != nullptr ? port->globalTop() : 0;
    mouseLoc->h = clampToShort(global.x - left);
    mouseLoc->v = clampToShort(global.y - top);
}
