// The areas a window's presents changed that the window system has not been shown yet, kept
// as bands of a few rows. A window system that draws a frame at a time shows only what is
// there at its next frame, however many presents came before it: the presents in between add
// their areas here, and the next frame is sent the bands, each pixel once however often it
// changed.
#pragma once

#include <vector>

#include "core/ColumnBits.h"
#include "core/Geometry.h"

namespace tb {

class WaitingAreas {
  public:
    // For areas inside a window of `width` x `height`, kept in bands of `rows` rows.
    WaitingAreas(int width, int height, int rows);

    bool empty() const { return first_ > last_; }

    // Adds `areas` (inside the window, in any order); marking a box costs a few operations
    // for each band it crosses.
    void add(const std::vector<Box>& areas);

    // The bands of every area added since the last take, `rows` high (the last one cut at the
    // window's bottom), runs less than `gap` columns apart joined, in order of rows, then
    // columns; and forgets them.
    const std::vector<Box>& take(int gap);

  private:
    int height_, rows_;
    std::vector<ColumnBits> bands_;
    int first_, last_;  // the bands marked
    std::vector<Box> taken_;
};

}  // namespace tb
