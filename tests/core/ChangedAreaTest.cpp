// The coarse record of what changed: it may grow what was added, never lose any of it.
#include <gtest/gtest.h>

#include <random>

#include "core/ChangedArea.h"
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
        const Region noted = changed.region();
        ASSERT_TRUE(support::samePixels(noted.intersected(added), added)) << round;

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

TEST(ChangedArea, IgnoresRowsOutsideAndEmptyRuns) {
    ChangedArea changed(kW, kH);
    changed.addRun(-1, 0, 10);
    changed.addRun(kH, 0, 10);
    changed.addRun(5, 10, 10);
    changed.add(tb::Box::ltrb(0, 0, 0, 50));
    EXPECT_TRUE(changed.empty());
}

}  // namespace
