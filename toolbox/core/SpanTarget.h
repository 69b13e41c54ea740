// Where everything drawn into a port goes, as spans: every span is cut to the visible region
// here, before any pixel is touched, and only then handed to a sink, which writes the pixels
// and notes what changed. FillSpans combines spans with the pen's pattern in its transfer mode
// (frames and wedges), PaintSpans paints them one colour or inverts them (controls, text,
// plain fills), CopySpans copies them from an image, and the exclusive-or layer's FlipEnds
// notes where they begin and end. Shapes are written against SpanTarget<Sink> so that the clip
// and the sink compile into the shape's own loop.
#pragma once

#include <algorithm>

#include "ChangedArea.h"
#include "Geometry.h"
#include "Pattern.h"
#include "PixelBuffer.h"
#include "Region.h"
#include "SpanFiller.h"

namespace tb {

// Combines spans with a buffer's pixels in the pen's mode and pattern, noting what changed.
class FillSpans {
  public:
    FillSpans(PixelBuffer& pixels, const Pen& pen, ChangedArea& changed);

    void operator()(int y, int x0, int x1) {
        fillSpan(firstPixel_ + static_cast<std::ptrdiff_t>(y) * stride_ + x0, x1 - x0, x0,
                 masks_[y & 7]);
        changed_->addRun(y, x0, x1);
    }

  private:
    Pixel* firstPixel_;
    int stride_;
    RowMasks masks_[8];
    ChangedArea* changed_;
};

// A colour to paint spans with, or, when `invert`, the colour bits of the pixels inverted.
struct Paint {
    Pixel colour = kBlack;
    bool invert = false;
};

class PaintSpans {
  public:
    PaintSpans(PixelBuffer& pixels, const Paint& paint, ChangedArea& changed)
        : pixels_(&pixels), paint_(paint), changed_(&changed) {}

    void operator()(int y, int x0, int x1) {
        Pixel* row = pixels_->row(y);
        if (paint_.invert) {
            for (int x = x0; x < x1; ++x)
                row[x] ^= kColourBits;
        } else {
            std::fill(row + x0, row + x1, paint_.colour);
        }
        changed_->addRun(y, x0, x1);
    }

  private:
    PixelBuffer* pixels_;
    Paint paint_;
    ChangedArea* changed_;
};

// Copies spans from `image`, whose top-left pixel lands at (left, top).
class CopySpans {
  public:
    CopySpans(PixelBuffer& pixels, const PixelBuffer& image, int left, int top,
              ChangedArea& changed)
        : pixels_(&pixels), image_(&image), left_(left), top_(top), changed_(&changed) {}

    void operator()(int y, int x0, int x1) {
        const Pixel* from = image_->row(y - top_) + (x0 - left_);
        std::copy(from, from + (x1 - x0), pixels_->row(y) + x0);
        changed_->addRun(y, x0, x1);
    }

  private:
    PixelBuffer* pixels_;
    const PixelBuffer* image_;
    int left_, top_;
    ChangedArea* changed_;
};

template <class Sink>
class SpanTarget {
  public:
    // `clip` is in the coordinates of a buffer with `bounds`.
    SpanTarget(const Box& bounds, const Region& clip, Sink sink)
        : clip_(clip),
          reach_(intersect(clip.bounds(), bounds)),
          oneBox_(clip.boxes().size() == 1),
          sink_(sink) {}
    // The target keeps a reference to the clip, so it cannot be a temporary.
    SpanTarget(const Box&, Region&&, Sink) = delete;
    SpanTarget(const SpanTarget&) = delete;
    SpanTarget& operator=(const SpanTarget&) = delete;

    // Shapes visit only the rows and columns inside this box; nothing outside it can show.
    const Box& reach() const { return reach_; }

    // The pixels [x0, x1) of row y, as far as they lie in the clip.
    [[gnu::always_inline]] void span(int y, int x0, int x1) {
        if (y < reach_.top || y >= reach_.bottom)
            return;
        x0 = std::max(x0, reach_.left);
        x1 = std::min(x1, reach_.right);
        if (x0 >= x1)
            return;
        if (oneBox_) {  // the clip is its bounds, so the span is cut already
            sink_(y, x0, x1);
            return;
        }
        for (const Box& b : clip_.boxes()) {
            if (y < b.top || y >= b.bottom)
                continue;
            const int from = std::max(x0, b.left);
            const int to = std::min(x1, b.right);
            if (from < to)
                sink_(y, from, to);
        }
    }

  private:
    const Region& clip_;
    Box reach_;
    bool oneBox_;
    Sink sink_;
};

using FillTarget = SpanTarget<FillSpans>;
using PaintTarget = SpanTarget<PaintSpans>;

}  // namespace tb
