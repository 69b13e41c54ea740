// Where shapes send their spans: clips each span to the visible region before any pixel is
// touched, hands what is left to the span filler, and notes what changed.
#pragma once

#include "Geometry.h"
#include "Pattern.h"
#include "PixelBuffer.h"
#include "Region.h"
#include "SpanFiller.h"

namespace tb {

class SpanTarget {
  public:
    // `clip` is in the buffer's coordinates. When the target is done, `changed` grows by the
    // bounds of what it touched, within the clip.
    SpanTarget(PixelBuffer& pixels, const Region& clip, const Pen& pen, Region& changed);
    // The target keeps a reference to the clip, so it cannot be a temporary.
    SpanTarget(PixelBuffer&, Region&&, const Pen&, Region&) = delete;
    ~SpanTarget();
    SpanTarget(const SpanTarget&) = delete;
    SpanTarget& operator=(const SpanTarget&) = delete;

    // Shapes visit only the rows and columns inside this box; nothing outside it can show.
    const Box& reach() const { return reach_; }

    // Combines the pixels [x0, x1) of row y with the pen.
    void span(int y, int x0, int x1);

  private:
    PixelBuffer& pixels_;
    const Region& clip_;
    Box reach_;
    Pen pen_;
    RowMasks masks_[8];
    Region& changed_;
    Box touched_;
};

}  // namespace tb
