// What each of a window's few images lacks of the port's pixels. A window system reads one
// image while the port draws the next step, so each flush goes to an image the window system
// has finished with; that image is brought up to date by copying what it lacks (the areas
// presented since it was last used) and then the new areas, and only the new areas are sent.
// An image may also be used again at once, when the window system has finished with it: the
// others then fall further behind.
#pragma once

#include <vector>

#include "core/Geometry.h"

namespace tb {

class StaleAreas {
  public:
    // More boxes than this lacking from an image are copied as one box around them all. Images
    // that take turns lack one flush's areas at most, far fewer than this; the limit keeps an
    // image left behind for many flushes from growing its list without end.
    static constexpr std::size_t kMostBoxes = std::size_t{1} << 16;

    // `images` images of a window `whole`, all lacking everything.
    StaleAreas(int images, const Box& whole);

    // The areas to copy into image `i` before it shows `areas`; afterwards the other images
    // lack `areas` too, and image `i` lacks nothing.
    const std::vector<Box>& bringUp(int i, const std::vector<Box>& areas);

    // Whether image `i` lacks everything still: it has never been brought up.
    bool lacksAll(int i) const;
    // Image `i` has been given all of the port's pixels and lacks nothing.
    void caughtUp(int i);
    // How many pixels bringing image `i` up would copy (boxes that overlap counted twice).
    long long lackingPixels(int i) const { return pixels_[static_cast<std::size_t>(i)]; }

  private:
    Box whole_;
    std::vector<std::vector<Box>> lacking_;
    std::vector<long long> pixels_;  // of each image's lacking boxes
    std::vector<Box> copy_;
};

}  // namespace tb
