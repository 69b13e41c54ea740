// A window's pixels in an X image the X server reads: shared memory where the server offers
// it, in the window's own visual. When the visual holds the port's format and there is no
// scale, the image is the port's memory and a flush copies nothing; otherwise only the flushed
// areas are converted.
#pragma once

#include <memory>
#include <string>

#include "NativeSurface.h"

namespace tb {

// `display` is an Xlib Display*, `window` the X window; `width` and `height` are in port
// pixels. Returns null with `error` set when the window's visual cannot show the port's pixels.
std::unique_ptr<NativeSurface> makeX11Surface(void* display, unsigned long window, int width,
                                              int height, int scale, std::string& error);

}  // namespace tb
