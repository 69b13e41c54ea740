// Shapes as spans. Each shape visits only the rows and columns the target can show, and covers
// each of its pixels exactly once, so exclusive-or drawing twice restores every pixel.
#pragma once

#include <vector>

#include "Geometry.h"
#include "SpanTarget.h"

namespace tb {

// The columns of the oval inscribed in a rectangle on each row that can show, worked out once
// and shared by all the wedges painted in that rectangle.
class OvalSpans {
  public:
    // Makes the spans those of `rect` within `reach`; does nothing if they already are.
    void prepare(const Box& rect, const Box& reach);

    const Box& rect() const { return rect_; }
    const Box& reach() const { return reach_; }
    // The oval's columns [first, last] on row y, within the reach; false when it has none.
    bool row(int y, int& first, int& last) const;

  private:
    bool ready_ = false;
    Box rect_, reach_;
    int firstRow_ = 0;
    std::vector<std::pair<int, int>> rows_;
};

// The rectangle's inner border, one pixel wide. Draws nothing for an empty rectangle.
void scanFrame(const Box& rect, SpanTarget& target);

// The wedge of the oval inscribed in `rect` whose pixels' angles lie in [start, start + arc).
//
// A pixel belongs to the oval when its centre lies inside the inscribed ellipse (boundary
// included). Angles are whole degrees, 0 at 12 o'clock and growing clockwise, measured on the
// rectangle rather than a circle: 45 points at the top-right corner whatever the rectangle's
// shape. A negative arc spans counter-clockwise, so [start + arc, start); an arc of 360 or more
// either way is the whole oval; an arc of 0 is nothing. Wedges that meet tile without gap or
// overlap. The centre pixel of an oval with odd sides counts as lying at angle 0.
void scanWedge(const Box& rect, int startAngle, int arcAngle, SpanTarget& target);
// The same, with the oval's spans already prepared for the target's reach.
void scanWedge(const OvalSpans& oval, int startAngle, int arcAngle, SpanTarget& target);

}  // namespace tb
