// A window's pixels on a Wayland display: shared-memory buffers on a surface of the host's own,
// laid over the window's surface, so that each flush sends the compositor only what changed.
// The window's own surface belongs to SDL, which marks all of it as changed whenever the
// compositor draws a frame; a surface of our own keeps that from costing a whole window's
// worth of work every frame.
#pragma once

#include <memory>
#include <string>

#include "core/Result.h"
#include "host/FatalHandler.h"
#include "host/sdl/NativeSurface.h"

namespace tb {

// `display` is the wl_display, `parent` the window's wl_surface. The window is `width` x
// `height` port pixels; each is shown as `scale` x `scale` device pixels, and the compositor
// takes `bufferScale` device pixels to a unit of the window's size. Fails when the compositor
// lacks what the surface needs; a compositor that goes away later is reported through
// `onLost`.
Result<std::unique_ptr<NativeSurface>> makeWaylandSurface(void* display, void* parent, int width,
                                                          int height, int scale, int bufferScale,
                                                          FatalHandler onLost);

}  // namespace tb
