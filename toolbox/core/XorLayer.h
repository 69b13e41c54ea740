// Exclusive-or shapes held back until something needs the pixels.
//
// Drawing a figure to erase it and drawing its moved copy cover mostly the same pixels with the
// same pattern, and two exclusive-ors of one pixel with one pattern cancel. So instead of
// inverting pixels at once, the layer keeps the shapes drawn, and settles them together in one
// sweep down the rows: on each row every shape flips one bit where each of its spans begins and
// one where it ends, in a single row of bits; a pixel lies under an odd number of spans exactly
// where the running parity of those bits is 1, and only those pixels are inverted. A drag step
// then costs what changes on screen, not the area of two figures, and what is touched at a time
// is one row of bits and the pixels that change.
//
//   flips of row y:  ..0001000000|0000000100..   where spans begin and end
//   running parity:  ..0001111111|1111111000..   odd coverage: the pixels to invert
//   words noted:          w            w+1       only these are read
//
// A shape held twice cancels before any row is visited: erasing a figure that was never shown
// costs nothing. The shapes' spans reach the row of bits through a SpanTarget, as everything
// drawn into a port does, so the layer flips only pixels of the clip.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ChangedArea.h"
#include "Geometry.h"
#include "OvalSpans.h"
#include "Pattern.h"
#include "PixelBuffer.h"
#include "Region.h"
#include "SpanTarget.h"
#include "WedgeRows.h"

namespace tb {

class XorLayer {
  public:
    // The most shapes held before they must be settled, so a long run of drawing without a
    // flush keeps little memory.
    static constexpr std::size_t kMostShapes = 256;

    XorLayer(int width, int height);

    bool empty() const { return shapes_.empty(); }
    bool full() const { return shapes_.size() >= kMostShapes; }
    // The pattern the held shapes were drawn with; shapes with another pattern do not cancel
    // them.
    const Pattern& pattern() const { return pattern_; }
    void setPattern(const Pattern& pattern) { pattern_ = pattern; }

    // The shapes of scanFrame and scanWedge.
    void holdFrame(const Box& rect);
    void holdWedge(const Box& rect, int startAngle, int arcAngle);

    // Inverts, under the pattern's 1 bits, every pixel of `clip` that the held shapes cover an
    // odd number of times, notes those pixels in `changed`, and forgets the shapes.
    void apply(PixelBuffer& pixels, const Region& clip, ChangedArea& changed);

  private:
    struct Shape {
        bool frame;
        Box rect;
        int startAngle, arcAngle;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    // Drops the pairs of identical shapes, which cancel.
    void cancelPairs();
    // The oval of `rect` within `reach`, prepared for this settling or kept from the last.
    const OvalSpans& oval(const Box& rect, const Box& reach);
    void flip(int x) {
        const unsigned word = static_cast<unsigned>(x) >> 6;
        row_[word] ^= std::uint64_t{1} << (x & 63);
        noted_[word >> 6] |= std::uint64_t{1} << (word & 63);
    }
    // The sink of the spans of the shapes being settled, already cut to the clip: flips the
    // bits where each begins and where it ends.
    class FlipEnds {
      public:
        explicit FlipEnds(XorLayer& layer) : layer_(&layer) {}
        void operator()(int /*y*/, int x0, int x1) {
            layer_->flip(x0);
            layer_->flip(x1);
        }

      private:
        XorLayer* layer_;
    };
    using FlipTarget = SpanTarget<FlipEnds>;
    // The held shapes as rows to visit within `reach`, by their first row.
    void startCursors(const Box& reach);
    // Flips the ends of the spans of every shape on row y.
    void flipRow(int y, FlipTarget& target);
    // Appends the runs of odd coverage of the row of bits to runs_, clearing the bits.
    void collectRow(int y);
    // Inverts the pixels of runs_ on row y under the pattern, noting them in `changed`.
    void invertRow(PixelBuffer& pixels, int y, ChangedArea& changed);

    Pattern pattern_;
    int width_, height_;
    std::vector<Shape> shapes_;
    std::vector<std::uint64_t> row_;    // the flips of the row being settled: columns 0..width
    std::vector<std::uint64_t> noted_;  // the words of row_ that hold flips
    // Ovals prepared, and the settling that last used each. Moving a figure settles the old
    // rectangle's wedges and the new one's, so the new oval is kept for the next settling.
    struct KeptOval {
        std::unique_ptr<OvalSpans> spans;
        unsigned usedBy;
    };
    std::vector<KeptOval> ovals_;
    unsigned settlings_ = 0;

    // A held shape being settled: its rows, and for a wedge where it is on them.
    struct Cursor {
        int first, end;
        Box rect;
        std::optional<WedgeRows> wedge;  // none for a frame
    };
    struct Run {
        int y, x0, x1;
    };
    // Kept between settlings, so that settling allocates nothing.
    std::vector<Cursor> cursors_;
    std::vector<Cursor*> active_;  // the cursors on the row being settled
    std::vector<Run> runs_;        // the runs of odd coverage of the row being settled
    Pixel flips_[8][8] = {};       // what exclusive-or flips, by pattern row and column
};

}  // namespace tb
