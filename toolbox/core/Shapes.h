// Shapes as spans. Each shape visits only the rows and columns the target can show, and covers
// each of its pixels exactly once, so exclusive-or drawing twice restores every pixel.
#pragma once

#include <vector>

#include "Geometry.h"
#include "OvalSpans.h"
#include "SpanTarget.h"

namespace tb {

// The rectangle's inner border, one pixel wide. Draws nothing for an empty rectangle.
template <class Target>
void scanFrame(const Box& rect, Target& target);

// Row y of that border, for a y among the rectangle's rows: the whole row at the top and the
// bottom, the left and the right column between (one column when the rectangle is one wide).
// Shared by scanFrame and by the exclusive-or layer, which visits its frames a row at a time.
template <class Target>
[[gnu::always_inline]] inline void frameRow(const Box& rect, int y, Target& target) {
    if (y == rect.top || y == rect.bottom - 1) {
        target.span(y, rect.left, rect.right);
    } else {
        target.span(y, rect.left, rect.left + 1);
        if (rect.right - 1 > rect.left)
            target.span(y, rect.right - 1, rect.right);
    }
}

// The wedge of the oval inscribed in `rect` whose pixels' angles lie in [start, start + arc).
//
// A pixel belongs to the oval when its centre lies inside the inscribed ellipse (boundary
// included). Angles are whole degrees, 0 at 12 o'clock and growing clockwise, measured on the
// rectangle rather than a circle: 45 points at the top-right corner whatever the rectangle's
// shape. A negative arc spans counter-clockwise, so [start + arc, start); an arc of 360 or more
// either way is the whole oval; an arc of 0 is nothing. Wedges that meet tile without gap or
// overlap. The centre pixel of an oval with odd sides counts as lying at angle 0.
template <class Target>
void scanWedge(const Box& rect, int startAngle, int arcAngle, Target& target);
// The same, with the oval's spans already prepared for the target's reach.
template <class Target>
void scanWedge(const OvalSpans& oval, int startAngle, int arcAngle, Target& target);

// The shapes are compiled for the toolbox's target.
extern template void scanFrame(const Box&, FillTarget&);
extern template void scanWedge(const Box&, int, int, FillTarget&);
extern template void scanWedge(const OvalSpans&, int, int, FillTarget&);

}  // namespace tb
