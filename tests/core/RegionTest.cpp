// Regions against a plain set of pixels, over scripted and random sequences of operations.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "core/Region.h"

namespace {

using tb::Box;
using tb::Region;
using PixelSet = std::set<std::pair<int, int>>;

constexpr int kSpan = 24;

PixelSet pixelsOf(const Box& b) {
    PixelSet s;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            s.insert({x, y});
    return s;
}

// The checks lean on each other: no box is empty and no two intersect, so the summed areas count
// each pixel once and can be compared with the size of the set. A failed ASSERT returns from this
// helper only; the caller's loops run on.
void expectMatches(const Region& r, const PixelSet& want) {
    long long area = 0;
    for (std::size_t i = 0; i < r.boxes().size(); ++i) {
        ASSERT_FALSE(r.boxes()[i].empty());
        for (std::size_t j = i + 1; j < r.boxes().size(); ++j)
            ASSERT_TRUE(intersect(r.boxes()[i], r.boxes()[j]).empty()) << "boxes overlap";
        area += r.boxes()[i].area();
    }
    ASSERT_EQ(area, static_cast<long long>(want.size()));
    // Box corners lie in -1 to kSpan, so pixels lie in -1 to 23; scanning -2 to 25 also probes a
    // margin that must be outside the region.
    for (int y = -2; y < kSpan + 2; ++y)
        for (int x = -2; x < kSpan + 2; ++x)
            ASSERT_EQ(r.contains(x, y), want.count({x, y}) == 1) << x << "," << y;
    // The bounds must enclose the pixels but need not be tight; for an empty set they are not
    // looked at.
    if (!want.empty()) {
        const Box b = r.bounds();
        for (auto [x, y] : want)
            ASSERT_TRUE(b.contains(x, y));
    }
}

// Both ends of the range can be drawn. Equal draws, such as l = r = 5, give an empty box, so the
// operations meet empty operands too.
Box randomBox(std::mt19937& rng) {
    std::uniform_int_distribution<int> d(-1, kSpan);
    int l = d(rng), t = d(rng), r = d(rng), b = d(rng);
    return tb::Box::ltrb(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

TEST(Region, RandomOperationsAgreeWithAPixelSet) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        Region r;
        PixelSet want;
        for (int op = 0; op < 8; ++op) {
            const Box b = randomBox(rng);
            const PixelSet bp = pixelsOf(b);
            switch (rng() % 3) {
                case 0:
                    r.add(b);
                    want.insert(bp.begin(), bp.end());
                    break;
                case 1: {
                    r = r.intersected(b);
                    PixelSet kept;
                    for (auto p : want)
                        if (bp.count(p))
                            kept.insert(p);
                    want.swap(kept);
                    break;
                }
                // The model filters by other.contains(), so this branch holds the intersection of
                // two regions to contains(), which expectMatches checks separately on r.
                default: {
                    Region other;
                    other.add(b);
                    other.add(randomBox(rng));
                    PixelSet kept;
                    for (auto p : want)
                        if (other.contains(p.first, p.second))
                            kept.insert(p);
                    r = r.intersected(other);
                    want.swap(kept);
                }
            }
            expectMatches(r, want);
        }
    }
}

}  // namespace
