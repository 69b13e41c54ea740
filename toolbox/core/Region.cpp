/*
 * Keeps a list of boxes that never overlap: add() cuts a new box against the held ones and stores
 * only what is left, and intersecting disjoint boxes cannot make them overlap. This lets area()
 * simply sum the boxes and contains() stop at the first hit. Boxes are not merged, so the same
 * pixels can be listed in different ways.
 */
#include "Region.h"

namespace tb {

namespace {

// Appends the parts of `box` outside `hole` (at most four boxes: above, below, left, right).
void subtractInto(const Box& box, const Box& hole, std::vector<Box>& out) {
    const Box cut = intersect(box, hole);
    if (cut.empty()) {
        out.push_back(box);
        return;
    }
    // The pieces above and below take the full width, the side pieces only the rows of the cut, so
    // no pixel lands in two. A box from 0 to 10 both ways with a hole from 4 to 6 gives rows 0-3,
    // rows 6-9, then columns 0-3 and 6-9 of rows 4-5.
    if (box.top < cut.top)
        out.push_back(tb::Box::ltrb(box.left, box.top, box.right, cut.top));
    if (cut.bottom < box.bottom)
        out.push_back(tb::Box::ltrb(box.left, cut.bottom, box.right, box.bottom));
    if (box.left < cut.left)
        out.push_back(tb::Box::ltrb(box.left, cut.top, cut.left, cut.bottom));
    if (cut.right < box.right)
        out.push_back(tb::Box::ltrb(cut.right, cut.top, box.right, cut.bottom));
}

}  // namespace

void Region::add(const Box& box) {
    if (box.empty())
        return;
    std::vector<Box> pieces{box};
    for (const Box& held : boxes_) {
        std::vector<Box> rest;
        for (const Box& piece : pieces)
            subtractInto(piece, held, rest);
        pieces.swap(rest);
        if (pieces.empty())
            return;
    }
    boxes_.insert(boxes_.end(), pieces.begin(), pieces.end());
}

Region Region::intersected(const Box& box) const {
    Region r;
    for (const Box& held : boxes_) {
        const Box cut = intersect(held, box);
        if (!cut.empty())
            r.boxes_.push_back(cut);
    }
    return r;
}

Region Region::intersected(const Region& other) const {
    Region r;
    for (const Box& mine : boxes_) {
        for (const Box& theirs : other.boxes_) {
            const Box cut = intersect(mine, theirs);
            if (!cut.empty())
                r.boxes_.push_back(cut);  // disjoint: both sides were disjoint
        }
    }
    return r;
}

bool Region::contains(int x, int y) const {
    for (const Box& b : boxes_) {
        if (b.contains(x, y))
            return true;
    }
    return false;
}

Box Region::bounds() const {
    Box all;
    for (const Box& b : boxes_)
        all = unite(all, b);
    return all;
}

long long Region::area() const {
    long long sum = 0;
    for (const Box& b : boxes_)
        sum += b.area();
    return sum;
}

}  // namespace tb
