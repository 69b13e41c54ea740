// What the tests need of regions beyond what the toolbox does with them.
#pragma once

#include "core/Geometry.h"
#include "core/Region.h"

namespace support {

// Whether two regions hold the same pixels, however their boxes split them.
inline bool samePixels(const tb::Region& a, const tb::Region& b) {
    return a.area() == b.area() && a.intersected(b).area() == a.area();
}

// `outer` less `hole`: the boxes above, below, left and right of the hole.
inline tb::Region withHole(const tb::Box& outer, const tb::Box& hole) {
    const tb::Box h = tb::intersect(outer, hole);
    tb::Region r;
    if (h.empty()) {
        r.add(outer);
        return r;
    }
    r.add(tb::Box::ltrb(outer.left, outer.top, outer.right, h.top));
    r.add(tb::Box::ltrb(outer.left, h.bottom, outer.right, outer.bottom));
    r.add(tb::Box::ltrb(outer.left, h.top, h.left, h.bottom));
    r.add(tb::Box::ltrb(h.right, h.top, outer.right, h.bottom));
    return r;
}

}  // namespace support
