// Where shapes send their spans: clips each span to the visible region before any pixel is
// touched, then either combines it with the pixels through the span filler, noting what
// changed, or, for exclusive-or drawing, holds it in an XorLayer.
#pragma once

#include "ChangedArea.h"
#include "Geometry.h"
#include "Pattern.h"
#include "PixelBuffer.h"
#include "Region.h"
#include "SpanFiller.h"
#include "XorLayer.h"

namespace tb {

class SpanTarget {
  public:
    // Spans combine with `pixels` at once; `changed` notes where. `clip` is in the buffer's
    // coordinates.
    SpanTarget(PixelBuffer& pixels, const Region& clip, const Pen& pen, ChangedArea& changed);
    // Spans go to `layer`, which combines them later with its pattern.
    SpanTarget(const PixelBuffer& pixels, const Region& clip, XorLayer& layer);
    // The target keeps a reference to the clip, so it cannot be a temporary.
    SpanTarget(PixelBuffer&, Region&&, const Pen&, ChangedArea&) = delete;
    SpanTarget(const PixelBuffer&, Region&&, XorLayer&) = delete;
    SpanTarget(const SpanTarget&) = delete;
    SpanTarget& operator=(const SpanTarget&) = delete;

    // Shapes visit only the rows and columns inside this box; nothing outside it can show.
    const Box& reach() const { return reach_; }

    // Combines the pixels [x0, x1) of row y with the pen.
    void span(int y, int x0, int x1);

  private:
    Pixel* firstPixel_ = nullptr;
    int stride_ = 0;
    const Region& clip_;
    Box reach_;
    RowMasks masks_[8];
    ChangedArea* changed_ = nullptr;
    XorLayer* layer_ = nullptr;
};

}  // namespace tb
