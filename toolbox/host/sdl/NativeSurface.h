// The part of a window that the SDL host draws through the window system itself: SDL makes
// the window and delivers its events, and a native surface shows the port's pixels in the
// window system's own images, sending only the areas asked for.
#pragma once

#include <vector>

#include "core/Geometry.h"
#include "core/PixelBuffer.h"
#include "core/Screen.h"

namespace tb {

class NativeSurface {
  public:
    virtual ~NativeSurface() = default;

    // How the window system takes a flush's areas fastest.
    virtual SendShape sendShape() const { return {}; }
    // The window system's own image, for the port to draw in (see Screen::drawingMemory).
    virtual Pixel* drawingMemory(int /*width*/, int /*height*/) { return nullptr; }
    // Shows the port's pixels of `areas` (in port pixels); with a scale, as blocks.
    virtual void present(const PixelBuffer& pixels, const std::vector<Box>& areas) = 0;
    // Shows what presents left waiting for the window system to be ready for it (a frame),
    // if it is now; returns whether something still waits. The host calls it as it takes in
    // events, and waits no longer than a few milliseconds at a time while it returns true.
    virtual bool showWaiting() { return false; }
    // Shows again what the window system lost, in device pixels.
    virtual void repair(const Box& deviceArea) = 0;
    // The window system has changed the window's state (shown it, focused it, ...): makes
    // what the window has agreed to take effect.
    virtual void windowChanged() {}
};

}  // namespace tb
