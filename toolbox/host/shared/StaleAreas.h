// What each of a window's few images lacks of the port's pixels. A window system reads one
// image while the port draws the next step, so each flush goes to an image the window system
// has finished with; that image is brought up to date by copying what it lacks (the areas
// presented since it was last used) and then the new areas, and only the new areas are sent.
#pragma once

#include <vector>

#include "core/Geometry.h"

namespace tb {

class StaleAreas {
  public:
    // More boxes than this lacking from an image are copied as one box around them all. Images
    // that take turns lack one flush's areas at most, far fewer than this; the limit keeps a
    // window whose images do not take turns from growing the lists without end.
    static constexpr std::size_t kMostBoxes = std::size_t{1} << 16;

    // `images` images of a window `whole`, all lacking everything.
    StaleAreas(int images, const Box& whole);

    // The areas to copy into image `i` before it shows `areas`; afterwards the other images
    // lack `areas` too, and image `i` lacks nothing.
    const std::vector<Box>& bringUp(int i, const std::vector<Box>& areas);

    // Whether image `i` lacks everything still: it has never been brought up.
    bool lacksAll(int i) const;
    // Image `i` has been given all of the port's pixels and lacks nothing.
    void caughtUp(int i) { lacking_[static_cast<std::size_t>(i)].clear(); }

  private:
    Box whole_;
    std::vector<std::vector<Box>> lacking_;
    std::vector<Box> copy_;
};

}  // namespace tb
