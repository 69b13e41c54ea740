// What changed in a port since its last flush, kept coarse on purpose: rows are grouped in
// bands of kBandHeight, and within a band changed columns are kept as disjoint runs, runs closer
// than kJoinGap merged. A flush then sends a hundred or so boxes for a large figure instead of
// either one box the size of the figure or thousands of one-row slivers. Sending a little more
// than changed is harmless: it is the port's current content either way.
#pragma once

#include <vector>

#include "Geometry.h"
#include "Region.h"

namespace tb {

class ChangedArea {
  public:
    static constexpr int kBandHeight = 32;
    static constexpr int kJoinGap = 96;

    explicit ChangedArea(int width = 0, int height = 0);

    void add(const Box& box);
    // Columns [x0, x1) of row y.
    void addRun(int y, int x0, int x1);
    bool empty() const { return count_ == 0; }
    void clear();

    // The changed boxes within `area`. What `area` wholly covers is no longer changed; a box it
    // covers only in part stays, whole, for a later flush.
    std::vector<Box> take(const Region& area);
    // Everything changed, as a region (for inspection).
    Region region() const;

  private:
    struct Run {
        int x0, x1;
    };
    Box bandBox(int band, const Run& run) const;

    int width_;
    int height_;
    std::vector<std::vector<Run>> bands_;
    int count_ = 0;  // runs held, over all bands
};

}  // namespace tb
