// The window host on a Wayland display: SDL's Wayland driver makes the windows and brings the
// pointer, and the pixels go in shared-memory buffers on a surface of the host's own.
#pragma once

#include <memory>

#include "core/Result.h"
#include "host/FatalHandler.h"
#include "host/Host.h"

namespace tb {

// Connects to the compositor WAYLAND_DISPLAY names; fails with a line for the user when it
// cannot.
Result<std::unique_ptr<Host>> openWaylandHost(const FaultHandlers& faults);

}  // namespace tb
