// The areas a window's images lack, as the window backends use them: however the images are
// chosen, one used again at once or one left behind for many flushes, copying what an image
// lacks before showing a flush leaves it holding exactly the port's pixels; and the bands the
// window systems are told of, and those waiting for a frame, cover every box given.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/PixelBuffer.h"
#include "host/shared/Bands.h"
#include "host/shared/StaleAreas.h"
#include "host/shared/WaitingAreas.h"
#include "support/ColumnRuns.h"

namespace {

using tb::Box;
using tb::PixelBuffer;

constexpr int kW = 150, kH = 90;

void copy(const PixelBuffer& from, const Box& area, PixelBuffer& to) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            to.at(x, y) = from.at(x, y);
    }
}

std::vector<Box> randomBoxes(std::mt19937& rng, int count) {
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(rng() % kW), y = static_cast<int>(rng() % kH);
        boxes.push_back(Box::ltrb(x, y, std::min(kW, x + 1 + static_cast<int>(rng() % 30)),
                                  std::min(kH, y + 1 + static_cast<int>(rng() % 12))));
    }
    return boxes;
}

// Runs `flushes` flushes of random boxes with random new pixels, each shown by the image
// `pick` chooses, and checks after each that the image shown holds the port's pixels.
template <class Pick>
void showFlushes(std::mt19937& rng, int flushes, int boxesEach, Pick pick) {
    PixelBuffer port(kW, kH, 0);
    std::vector<PixelBuffer> images(2, PixelBuffer(kW, kH, 0xDEAD));
    tb::StaleAreas stale(2, port.bounds());
    for (int f = 0; f < flushes; ++f) {
        const std::vector<Box> areas = randomBoxes(rng, boxesEach);
        for (const Box& a : areas) {
            for (int y = a.top; y < a.bottom; ++y) {
                for (int x = a.left; x < a.right; ++x)
                    port.at(x, y) = static_cast<tb::Pixel>(rng());
            }
        }
        const int i = pick(f, stale);
        long long lacking = stale.lackingPixels(i);
        long long copied = 0;
        for (const Box& a : stale.bringUp(i, areas)) {
            copy(port, a, images[static_cast<std::size_t>(i)]);
            copied += a.area();
        }
        for (const Box& a : areas)
            lacking += a.area();
        ASSERT_EQ(copied, lacking) << "flush " << f << ": what the image was said to lack";
        ASSERT_EQ(stale.lackingPixels(i), 0);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(images[static_cast<std::size_t>(i)].at(x, y), port.at(x, y))
                    << "image " << i << " at " << x << "," << y << " after flush " << f;
        }
    }
}

TEST(StaleAreas, AnImageBroughtUpHoldsThePortHoweverTheImagesAreChosen) {
    std::mt19937 rng(5);
    // Taking turns, at random, and one image used again for many flushes and then the other.
    showFlushes(rng, 40, 6, [](int f, const tb::StaleAreas&) { return f % 2; });
    showFlushes(rng, 60, 6,
                [&](int, const tb::StaleAreas&) { return static_cast<int>(rng() % 2); });
    showFlushes(rng, 60, 6, [](int f, const tb::StaleAreas&) { return f < 50 ? 0 : 1; });
    // An image left behind by more boxes than it keeps: it lacks one box around them all.
    const int many = static_cast<int>(tb::StaleAreas::kMostBoxes / 2000) + 2;
    showFlushes(rng, many + 1, 2000, [&](int f, const tb::StaleAreas& s) {
        if (f == many) {
            EXPECT_LE(s.lackingPixels(1), Box::fromSize(kW, kH).area()) << "collapsed to a box";
        }
        return f < many ? 0 : 1;
    });
}

TEST(StaleAreas, ACaughtUpImageLacksNothingAndTheOthersKeepWhatTheyLack) {
    tb::StaleAreas stale(2, Box::fromSize(kW, kH));
    EXPECT_TRUE(stale.lacksAll(0));
    EXPECT_EQ(stale.lackingPixels(1), kW * kH);
    stale.bringUp(0, {Box::ltrb(0, 0, 10, 10)});
    EXPECT_FALSE(stale.lacksAll(0));
    EXPECT_TRUE(stale.lacksAll(1)) << "an image lacking everything lacks no more";
    stale.caughtUp(1);
    EXPECT_EQ(stale.lackingPixels(1), 0);
    EXPECT_TRUE(stale.bringUp(1, {}).empty());
    stale.bringUp(0, {Box::ltrb(5, 5, 15, 8)});
    EXPECT_EQ(stale.lackingPixels(1), 30);
    EXPECT_EQ(stale.bringUp(1, {}), (std::vector<Box>{Box::ltrb(5, 5, 15, 8)}));
}

// What each image is given on each present, exactly: everything at first, then what went to
// the other since it was last used, and the new areas.
TEST(StaleAreas, EachImageIsGivenWhatItLacksThenTheNewAreas) {
    using Boxes = std::vector<Box>;
    const Box whole = Box::fromSize(kW, kH);
    const Box a = Box::ltrb(1, 1, 5, 5), b = Box::ltrb(10, 2, 12, 9), c = Box::ltrb(0, 80, 150, 90);
    tb::StaleAreas stale(2, whole);
    EXPECT_EQ(stale.bringUp(0, {a}), (Boxes{whole, a}));
    EXPECT_EQ(stale.bringUp(1, {b}), (Boxes{whole, b}));
    // Taking turns.
    EXPECT_EQ(stale.bringUp(0, {c}), (Boxes{b, c}));
    EXPECT_EQ(stale.bringUp(1, {a, b}), (Boxes{c, a, b}));
    // A flush that changed nothing still brings the image up.
    EXPECT_EQ(stale.bringUp(0, {}), (Boxes{a, b}));
    EXPECT_EQ(stale.bringUp(1, {}), (Boxes{}));
    // The same image twice: the other lacks both flushes.
    EXPECT_EQ(stale.bringUp(0, {a}), (Boxes{a}));
    EXPECT_EQ(stale.bringUp(0, {b}), (Boxes{b}));
    EXPECT_EQ(stale.bringUp(1, {}), (Boxes{a, b}));

    // A window of one image lacks nothing after its first present.
    tb::StaleAreas one(1, whole);
    EXPECT_EQ(one.bringUp(0, {a}), (Boxes{whole, a}));
    EXPECT_EQ(one.bringUp(0, {b}), (Boxes{b}));
}

// The bands of `boxes`, `rows` high, runs less than `gap` apart joined, as a column-by-column
// walk over each band finds them.
std::vector<Box> bandsByColumns(const std::vector<Box>& boxes, int rows, int gap) {
    std::vector<Box> expected;
    for (int top = 0; top < kH; top += rows) {
        const int bottom = std::min(kH, top + rows);
        std::vector<bool> covered(kW);
        for (const Box& b : boxes) {
            if (b.top < bottom && b.bottom > top) {
                for (int x = b.left; x < b.right; ++x)
                    covered[static_cast<std::size_t>(x)] = true;
            }
        }
        for (const auto& [left, right] : support::joinedRuns(covered, gap))
            expected.push_back(Box::ltrb(left, top, right, bottom));
    }
    return expected;
}

// Each band's boxes are the columns its rows' boxes cover, joined where less than the gap
// apart; boxes given in any order, in
// order of rows, or as two lists each in order of rows (what an image lacks, then a flush).
TEST(Bands, JoinTheColumnsTheBoxesOfEachBandCover) {
    std::mt19937 rng(3);
    tb::Bands bands(kW, kH);
    const auto byTop = [](const Box& a, const Box& b) { return a.top < b.top; };
    for (int round = 0; round < 600; ++round) {
        const int rows = 1 + static_cast<int>(rng() % 40), gap = static_cast<int>(rng() % 40);
        std::vector<Box> boxes = randomBoxes(rng, static_cast<int>(rng() % 12));
        std::shuffle(boxes.begin(), boxes.end(), rng);
        if (round % 3 == 1) {
            std::sort(boxes.begin(), boxes.end(), byTop);
        } else if (round % 3 == 2) {
            const auto half = boxes.begin() + static_cast<std::ptrdiff_t>(boxes.size() / 2);
            std::sort(boxes.begin(), half, byTop);
            std::sort(half, boxes.end(), byTop);
        }
        ASSERT_EQ(bands.of(boxes, rows, gap), bandsByColumns(boxes, rows, gap))
            << "rows " << rows << ", gap " << gap << ", round " << round;
    }
}

// The areas of many presents waiting for a frame add up to the bands of all their boxes, once
// each, and a take starts the next frame's with nothing.
TEST(WaitingAreas, KeepTheBandsOfEveryAreaAddedUntilTaken) {
    std::mt19937 rng(9);
    for (int round = 0; round < 300; ++round) {
        const int rows = 1 + static_cast<int>(rng() % 40), gap = static_cast<int>(rng() % 40);
        tb::WaitingAreas waiting(kW, kH, rows);
        std::vector<Box> all;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(waiting.empty());
            const int presents = static_cast<int>(rng() % 5);
            for (int p = 0; p < presents; ++p) {
                std::vector<Box> areas = randomBoxes(rng, static_cast<int>(rng() % 8));
                areas.push_back(Box::ltrb(3, 4, 3, 9));  // an empty area marks nothing
                waiting.add(areas);
                all.insert(all.end(), areas.begin(), areas.end());
            }
            ASSERT_EQ(waiting.take(gap), bandsByColumns(all, rows, gap))
                << "rows " << rows << ", gap " << gap << ", round " << round;
            all.clear();
        }
    }
}

}  // namespace
