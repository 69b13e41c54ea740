// The record of what changed, exactly: every pixel added and no other, handed out once by the
// flushes whose areas hold them, in the shape each flush asks for.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/ChangedArea.h"
#include "support/ColumnRuns.h"
#include "support/Printers.h"
#include "support/Regions.h"

namespace {

using tb::Box;
using tb::ChangedArea;
using tb::Region;

constexpr int kW = 300, kH = 100;

TEST(ChangedArea, HoldsEveryAddedPixelAndHandsItOutOnce) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        ChangedArea changed(kW, kH);
        Region added;
        for (int i = 0; i < 30; ++i) {
            const int y = static_cast<int>(rng() % kH), x0 = static_cast<int>(rng() % kW);
            const int x1 = std::min(kW, x0 + static_cast<int>(rng() % 40));

            changed.addRun(y, x0, x1);
            added.add(tb::Box::ltrb(x0, y, x1, y + 1));
        }
        changed.add(tb::Box::ltrb(10, 50, 20, 90));
        added.add(tb::Box::ltrb(10, 50, 20, 90));
        ASSERT_TRUE(support::samePixels(changed.region(), added)) << round;

        // A flush of the left half takes what lies there and leaves the rest.
        const Region left(Box::ltrb(0, 0, kW / 2, kH));
        Region sent;
        for (const Box& b : changed.take(left))
            sent.add(b);
        ASSERT_TRUE(support::samePixels(left.intersected(sent), sent))
            << "nothing outside the area";
        ASSERT_TRUE(support::samePixels(sent.intersected(added.intersected(left)),
                                        added.intersected(left)));
        const Region right = added.intersected(Box::ltrb(kW / 2, 0, kW, kH));
        ASSERT_TRUE(support::samePixels(changed.region().intersected(right), right));

        for (const Box& b : changed.take(Region(Box::fromSize(kW, kH))))
            sent.add(b);
        EXPECT_TRUE(changed.empty());
        EXPECT_TRUE(changed.take(Region(Box::fromSize(kW, kH))).empty());
    }
}

// The shapes a flush of everything can take: the exact runs, merged down the rows where they
// line up, or bands of rows with the runs of each band joined where less than the gap apart,
// cut at the bottom. A flush of part of the port is exact whatever the shape.
TEST(ChangedArea, AFlushTakesTheShapeItIsAskedFor) {
    const auto runs = [] {
        ChangedArea changed(kW, kH);
        changed.addRun(0, 7, 9);
        changed.addRun(0, 14, 16);
        changed.addRun(0, 0, 3);  // out of order: put in order first
        changed.addRun(1, 0, 3);
        changed.addRun(1, 21, 23);
        changed.addRun(5, 0, 2);
        changed.addRun(99, 50, 60);
        return changed;
    };
    const Region all(Box::fromSize(kW, kH));
    ChangedArea exact = runs();
    EXPECT_EQ(exact.take(all),
              (std::vector<Box>{Box::ltrb(0, 0, 3, 2), Box::ltrb(7, 0, 9, 1),
                                Box::ltrb(14, 0, 16, 1), Box::ltrb(21, 1, 23, 2),
                                Box::ltrb(0, 5, 2, 6), Box::ltrb(50, 99, 60, 100)}));
    EXPECT_TRUE(exact.empty());

    ChangedArea banded = runs();
    EXPECT_EQ(
        banded.take(all, tb::SendShape{4, 5}),
        (std::vector<Box>{Box::ltrb(0, 0, 9, 4), Box::ltrb(14, 0, 16, 4), Box::ltrb(21, 0, 23, 4),
                          Box::ltrb(0, 4, 2, 8), Box::ltrb(50, 96, 60, 100)}))
        << "3 to 7 is less than 5 apart, 9 to 14 and 16 to 21 are not";
    EXPECT_TRUE(banded.empty());

    ChangedArea part = runs();
    Region sent, expected;
    for (const Box& b : part.take(Region(Box::ltrb(0, 0, kW, 4)), tb::SendShape{4, 5}))
        sent.add(b);
    for (const Box& b : {Box::ltrb(0, 0, 3, 2), Box::ltrb(7, 0, 9, 1), Box::ltrb(14, 0, 16, 1),
                         Box::ltrb(21, 1, 23, 2)})
        expected.add(b);
    EXPECT_TRUE(support::samePixels(sent, expected));
}

// In bands, over random runs across the machine words of a row of bits (a port as wide as
// three words and a bit): each band's boxes are the columns its rows' runs cover, joined where
// less than the gap apart, from left to right, as a column-by-column walk finds them.
TEST(ChangedArea, BandsJoinTheColumnsTheirRunsCover) {
    constexpr int w = 3 * 64 + 1, h = 40;
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const tb::SendShape shape{1 + static_cast<int>(rng() % 9), static_cast<int>(rng() % 20)};
        ChangedArea changed(w, h);
        std::vector<std::vector<bool>> covered(h, std::vector<bool>(w));
        const int count = static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i) {
            const int y = static_cast<int>(rng() % h), x0 = static_cast<int>(rng() % w);
            const int x1 = std::min(w, x0 + 1 + static_cast<int>(rng() % 140));
            changed.addRun(y, x0, x1);
            for (int x = x0; x < x1; ++x)
                covered[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
        }
        std::vector<Box> expected;
        for (int top = 0; top < h; top += shape.band) {
            const int bottom = std::min(h, top + shape.band);
            std::vector<bool> band(w);
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < w; ++x)
                    band[static_cast<std::size_t>(x)] =
                        band[static_cast<std::size_t>(x)] ||
                        covered[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            }
            for (const auto& [left, right] : support::joinedRuns(band, shape.gap))
                expected.push_back(Box::ltrb(left, top, right, bottom));
        }
        if (shape.band > 1) {
            ASSERT_EQ(changed.take(Region(Box::fromSize(w, h)), shape), expected)
                << "band " << shape.band << ", gap " << shape.gap << ", round " << round;
        }
    }
}

// Cases a flush of everything must get right that random runs rarely make.
TEST(ChangedArea, AFlushOfEverythingSendsExactlyWhatChanged) {
    const Region all(Box::fromSize(kW, kH));
    const auto sent = [&](ChangedArea& changed, const tb::SendShape& shape = {}) {
        Region r;
        for (const Box& b : changed.take(all, shape))
            r.add(b);
        EXPECT_TRUE(changed.empty());
        return r;
    };

    // The same columns on rows 3 and 5 and nothing on row 4: two boxes, not one across row 4.
    ChangedArea gap(kW, kH);
    gap.addRun(3, 5, 10);
    gap.addRun(5, 5, 10);
    EXPECT_EQ(gap.take(all), (std::vector<Box>{Box::ltrb(5, 3, 10, 4), Box::ltrb(5, 5, 10, 6)}));

    // A box a plain fill changed, beside runs: the flush sends both.
    ChangedArea filled(kW, kH);
    filled.add(Box::ltrb(100, 10, 140, 60));
    filled.addRun(2, 0, 8);
    Region expected(Box::ltrb(100, 10, 140, 60));
    expected.add(Box::ltrb(0, 2, 8, 3));
    const Region both = sent(filled);
    EXPECT_TRUE(support::samePixels(both, expected)) << both;

    // In bands, a run inside an earlier, longer one of the band keeps the longer one's end.
    ChangedArea inside(kW, kH);
    inside.addRun(0, 0, 20);
    inside.addRun(1, 5, 8);
    EXPECT_EQ(inside.take(all, tb::SendShape{4, 5}), (std::vector<Box>{Box::ltrb(0, 0, 20, 4)}));
}

TEST(ChangedArea, IgnoresRowsOutsideAndEmptyRuns) {
    ChangedArea changed(kW, kH);
    changed.addRun(-1, 0, 10);
    changed.addRun(kH, 0, 10);
    changed.addRun(5, 10, 10);
    changed.add(tb::Box::ltrb(0, 0, 0, 50));
    EXPECT_TRUE(changed.empty());
}

}  // namespace
