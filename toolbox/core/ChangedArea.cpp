#include "ChangedArea.h"

#include <algorithm>

namespace tb {

namespace {

// Appends to `out` the boxes of `runs` (one row high, sorted by row and column, disjoint)
// joined down the rows wherever a run has the same columns as one on the row above.
void mergeDown(const std::vector<Box>& runs, std::vector<Box>& out) {
    // The boxes that reach the row above, in column order: candidates for this row's runs.
    std::vector<std::size_t> above, reaching;
    int row = -2;
    std::size_t candidate = 0;
    for (const Box& run : runs) {
        if (run.top != row) {
            above.swap(reaching);
            reaching.clear();
            if (run.top != row + 1)
                above.clear();
            row = run.top;
            candidate = 0;
        }
        while (candidate < above.size() && out[above[candidate]].left < run.left)
            ++candidate;
        if (candidate < above.size() && out[above[candidate]].left == run.left &&
            out[above[candidate]].right == run.right) {
            out[above[candidate]].bottom = run.bottom;
            reaching.push_back(above[candidate++]);
        } else {
            reaching.push_back(out.size());
            out.push_back(run);
        }
    }
}

// Appends to `out` the runs' rows `band` at a time, the runs of a band (as [left, right))
// joined where less than `gap` apart, each box as high as its band (cut at `height`). The
// columns of a band's runs are marked in `columns` and read back in order: the runs of the
// band's rows need no merging.
void banded(const std::vector<Box>& runs, int band, int gap, int height, ColumnBits& columns,
            std::vector<Box>& out) {
    std::size_t i = 0;
    while (i < runs.size()) {
        const int top = runs[i].top / band * band;
        const int bottom = std::min(top + band, height);
        for (; i < runs.size() && runs[i].top < bottom; ++i)
            columns.mark(runs[i].left, runs[i].right);
        columns.take(gap, [&](int left, int right) {
            out.push_back(tb::Box::ltrb(left, top, right, bottom));
        });
    }
}

// Whether `area` holds all of `box`; the parts it holds go to `cuts`.
bool covers(const Region& area, const Box& box, std::vector<Box>& cuts) {
    long long covered = 0;
    for (const Box& a : area.boxes()) {
        const Box cut = intersect(box, a);
        if (cut.empty())
            continue;
        cuts.push_back(cut);
        covered += cut.area();
    }
    return covered == box.area();
}

}  // namespace

ChangedArea::ChangedArea(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), columns_(width_) {}

void ChangedArea::add(const Box& box) {
    const Box b = intersect(box, Box::fromSize(width_, height_));
    if (b.empty())
        return;
    if (b.height() == 1) {
        addRun(b.top, b.left, b.right);
        return;
    }
    boxes_.push_back(b);
}

void ChangedArea::putInOrder() {
    if (inOrder_)
        return;
    std::sort(runs_.begin(), runs_.end(), [](const Box& a, const Box& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (kept > 0 && runs_[kept - 1].top == runs_[i].top &&
            runs_[i].left <= runs_[kept - 1].right) {
            runs_[kept - 1].right = std::max(runs_[kept - 1].right, runs_[i].right);
        } else {
            runs_[kept++] = runs_[i];
        }
    }
    runs_.resize(kept);
    inOrder_ = true;
}

std::vector<Box> ChangedArea::take(const Region& area, const SendShape& shape) {
    std::vector<Box> sent;
    if (empty() || area.empty())
        return sent;
    putInOrder();
    // The usual flush: only runs, and an area holding the whole port.
    const Box all = Box::fromSize(width_, height_);
    if (boxes_.empty() && area.boxes().size() == 1 && intersect(area.boxes()[0], all) == all) {
        if (shape.band > 1)
            banded(runs_, shape.band, shape.gap, height_, columns_, sent);
        else
            mergeDown(runs_, sent);
        runs_.clear();
        return sent;
    }
    // Otherwise through a region, so that what is sent stays disjoint; the fills first, as
    // they are few and large and the runs often lie inside them.
    Region out;
    std::vector<Box> cuts;
    const auto takeFrom = [&](std::vector<Box>& list) {
        std::erase_if(list, [&](const Box& b) {
            const bool done = covers(area, b, cuts);
            for (const Box& cut : cuts)
                out.add(cut);
            cuts.clear();
            return done;
        });
    };
    takeFrom(boxes_);
    takeFrom(runs_);
    return out.boxes();
}

Region ChangedArea::region() const {
    Region r;
    for (const Box& run : runs_)
        r.add(run);
    for (const Box& box : boxes_)
        r.add(box);
    return r;
}

}  // namespace tb
