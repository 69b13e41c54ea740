// The columns of an inscribed oval on each row, worked out once for a rectangle and shared by
// all the wedges painted in it.
#pragma once

#include <utility>
#include <vector>

#include "Geometry.h"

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

}  // namespace tb
