// A set of pixels, kept as disjoint boxes. The toolbox only ever needs unions of a few boxes
// (a port's visible area, what changed since the last flush), so a plain list is enough.
#pragma once

#include <vector>

#include "Geometry.h"

namespace tb {

class Region {
  public:
    Region() = default;
    explicit Region(const Box& box) { add(box); }

    // Adds the pixels of `box` that the region does not hold yet.
    void add(const Box& box);
    // The pixels of the region that are inside `box`, or inside `other`.
    Region intersected(const Box& box) const;
    Region intersected(const Region& other) const;

    bool empty() const { return boxes_.empty(); }
    bool contains(int x, int y) const;
    Box bounds() const;
    long long area() const;
    const std::vector<Box>& boxes() const { return boxes_; }

  private:
    std::vector<Box> boxes_;
};

}  // namespace tb
