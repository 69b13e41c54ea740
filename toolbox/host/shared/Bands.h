// Boxes joined into bands: the rows taken a few at a time, the columns that a band's boxes
// cover joined where less than a gap apart, each box as high as its band. A window system
// that pays for each box it is told about more than for the pixels in it is told the bands,
// while the pixels copied for it are those of the boxes themselves.
#pragma once

#include <vector>

#include "core/ColumnBits.h"
#include "core/Geometry.h"

namespace tb {

class Bands {
  public:
    // For boxes inside a port of `width` x `height`.
    Bands(int width, int height) : height_(height), columns_(width) {}

    // The bands of `boxes` (disjoint, inside the port), `rows` high, runs less than `gap`
    // apart joined; in order of rows, then columns.
    const std::vector<Box>& of(const std::vector<Box>& boxes, int rows, int gap);

  private:
    int height_;
    ColumnBits columns_;
    std::vector<const Box*> order_, merged_, active_;
    std::vector<Box> bands_;
};

}  // namespace tb
