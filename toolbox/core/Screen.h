// Where a port's pixels become visible. The core only asks a screen to show parts of a buffer;
// what a screen is (a window, an image in memory) is the host's business.
#pragma once

#include <vector>

#include "Geometry.h"
#include "PixelBuffer.h"

namespace tb {

class Screen {
  public:
    virtual ~Screen() = default;
    // Shows the pixels of `areas` (disjoint, inside the buffer, in its coordinates). Called once
    // per flush, with no areas when nothing changed.
    virtual void present(const PixelBuffer& pixels, const std::vector<Box>& areas) = 0;

    // Memory for a width x height port's pixels that the screen reads itself, so that
    // presenting them copies nothing; null when the port is to keep pixels of its own. The
    // memory lives as long as the screen.
    virtual Pixel* sharedPixels(int /*width*/, int /*height*/) { return nullptr; }
    // Called before the port changes its pixels: a screen that reads shared pixels finishes
    // reading what it was last asked to show, so that no half-changed state reaches it.
    virtual void beforeWriting() {}
};

}  // namespace tb
