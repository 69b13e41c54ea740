// Where a port's pixels become visible. The core only asks a screen to show parts of a buffer;
// what a screen is (a window, an image in memory) is the host's business.
#pragma once

#include <vector>

#include "Geometry.h"
#include "PixelBuffer.h"

namespace tb {

// How a flush lays out what it sends. Exact (the default) is the changed runs, merged down
// the rows where they line up. With bands, the rows are taken `band` at a time and the runs of
// a band joined into one box where less than `gap` columns apart: a few more pixels, far fewer
// boxes, all boxes of a band as high as the band (what a window system that clips to a list
// of boxes takes fastest).
struct SendShape {
    int band = 1;
    int gap = 0;
};

class Screen {
  public:
    virtual ~Screen() = default;
    // Shows the pixels of `areas` (disjoint, inside the buffer, in its coordinates). Called once
    // per flush, with no areas when nothing changed.
    virtual void present(const PixelBuffer& pixels, const std::vector<Box>& areas) = 0;

    // How the screen takes the areas of a flush fastest.
    virtual SendShape sendShape() const { return {}; }

    // Memory the screen shows its pixels from, `width` x `height` pixels in the port's format,
    // for a port to draw in: its presents then only say which areas to show, which the screen
    // shows from there at once or when its window system is next ready for them. None (the
    // default) when the screen keeps pixels of its own; a screen hands it out once, and keeps
    // it until it is gone itself.
    virtual Pixel* drawingMemory(int /*width*/, int /*height*/) { return nullptr; }
};

}  // namespace tb
