// What changed in a port since its last flush, exactly: the runs of changed pixels on each row,
// and the boxes that plain fills changed. A flush hands out the runs merged down the rows where
// they line up, so a moving edge becomes a few tall boxes and the screen is sent the changed
// pixels and no others.
//
// Runs usually arrive row by row, left to right (settling the held exclusive-or layer gives
// them in that order), and are then only appended or joined with the last; runs out of order
// are put in order at the next flush.
#pragma once

#include <algorithm>
#include <vector>

#include "ColumnBits.h"
#include "Geometry.h"
#include "Region.h"
#include "Screen.h"

namespace tb {

class ChangedArea {
  public:
    explicit ChangedArea(int width = 0, int height = 0);

    void add(const Box& box);
    // Columns [x0, x1) of row y.
    void addRun(int y, int x0, int x1) {
        if (x0 < 0)
            x0 = 0;
        if (x1 > width_)
            x1 = width_;
        if (x0 >= x1 || y < 0 || y >= height_)
            return;
        if (!runs_.empty()) {
            Box& last = runs_.back();
            if (y == last.top && x0 >= last.left && x0 <= last.right) {
                last.right = std::max(last.right, x1);
                return;
            }
            if (y < last.top || (y == last.top && x0 < last.left))
                inOrder_ = false;
        }
        runs_.push_back(tb::Box::ltrb(x0, y, x1, y + 1));
    }
    bool empty() const { return runs_.empty() && boxes_.empty(); }

    // The changed pixels within `area`, as disjoint boxes. What `area` wholly covers is no
    // longer changed; a run or box it covers only in part stays, whole, for a later flush.
    std::vector<Box> take(const Region& area, const SendShape& shape = {});
    // Everything changed, as a region (for inspection).
    Region region() const;

  private:
    // Sorts the runs by row and column and joins those that overlap or touch.
    void putInOrder();

    int width_;
    int height_;
    std::vector<Box> runs_;   // one row high each
    bool inOrder_ = true;     // runs_ sorted by (top, left), disjoint and not touching
    std::vector<Box> boxes_;  // from add(), as given
    ColumnBits columns_;      // for flushes in bands
};

}  // namespace tb
