// A set of pixels, kept as disjoint boxes. The toolbox only ever needs unions of a few boxes
// (a port's visible area, what changed since the last flush), so a plain list is enough.
#pragma once

#include <vector>

#include "Geometry.h"

namespace tb {

class Region {
  public:
    Region() = default;
    explicit Region(const Box& box) { set(box); }

    void clear() { boxes_.clear(); }
    void set(const Box& box);
    // Adds the pixels of `box` that the region does not hold yet.
    void add(const Box& box);
    // Keeps only the pixels inside `box`.
    void intersectWith(const Box& box);
    Region intersected(const Box& box) const;
    Region intersected(const Region& other) const;
    // Removes the pixels of `box`, or of every box of `other`.
    void subtract(const Box& box);
    void subtract(const Region& other);

    bool empty() const { return boxes_.empty(); }
    bool contains(int x, int y) const;
    Box bounds() const;
    long long area() const;
    const std::vector<Box>& boxes() const { return boxes_; }

    // Same pixels, whatever the boxes that hold them.
    bool samePixels(const Region& other) const;

  private:
    std::vector<Box> boxes_;
};

}  // namespace tb
