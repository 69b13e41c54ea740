// The window host on an X display: SDL's X11 driver makes the windows, and the host reads X
// events itself, asks the server for the pointer at every poll and shows the pixels in X
// shared-memory images.
#pragma once

#include <memory>

#include "core/Result.h"
#include "host/FatalHandler.h"
#include "host/Host.h"

namespace tb {

// Connects to the X display DISPLAY names; fails with a line for the user when it cannot.
Result<std::unique_ptr<Host>> openX11Host(const FaultHandlers& faults);

}  // namespace tb
