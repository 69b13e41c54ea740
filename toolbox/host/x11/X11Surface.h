// A window's pixels in X images the X server reads: shared memory where the server offers it,
// in the window's own visual. Where that visual holds pixels as the port does and there is no
// scale, the port draws in the one shared image itself, and a flush only tells the server
// which areas to show. Otherwise a flush goes to the image shown last once the server has read
// it, and else to the other one, so the port draws the next step while the server is still
// copying the last; each flush converts into the image only the changed areas (and what that
// image lacks from the flushes since it was last used), and sends only the changed areas.
#pragma once

#include <memory>
#include <string>

#include "core/Result.h"
#include "host/sdl/NativeSurface.h"

namespace tb {

// `display` is an Xlib Display*, `window` the X window; `width` and `height` are in port
// pixels. Fails when the window's visual cannot show the port's pixels.
Result<std::unique_ptr<NativeSurface>> makeX11Surface(void* display, unsigned long window,
                                                      int width, int height, int scale);

}  // namespace tb
