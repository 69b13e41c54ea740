// Frames and wedges against the reference geometry, pixel by pixel, on small buffers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/Shapes.h"
#include "support/ImageCompare.h"
#include "support/Reference.h"

namespace {

using tb::Box;
using tb::PixelBuffer;

// The buffer is exactly as large as the biggest entry of kRects, 0,0 to 48,48, so that shape
// touches all four edges.
constexpr int kSize = 48;

// Draws with an exclusive-or black pen on white: a pixel covered an odd number of times is
// black, so a double cover shows up as a hole.
PixelBuffer draw(const std::function<void(tb::FillTarget&)>& shape,
                 const tb::Region& clip = tb::Region(Box::fromSize(kSize, kSize))) {
    PixelBuffer pixels(kSize, kSize, tb::kWhite);
    tb::ChangedArea changed(kSize, kSize);
    {
        tb::FillTarget target(
            pixels.bounds(), clip,
            tb::FillSpans(pixels, {tb::TransferMode::Xor, tb::kBlackPattern}, changed));
        shape(target);
    }
    return pixels;
}

// Compares with exact black, so a pixel drawn twice, which is white again, counts as not covered.
bool covered(const PixelBuffer& p, int x, int y) {
    return p.at(x, y) == tb::kBlack;
}

// Rectangles inside the buffer, with odd and even sides, squares, slivers and single pixels.
const std::vector<Box> kRects = {
    Box::ltrb(4, 4, 40, 30),   Box::ltrb(3, 5, 40, 44),  Box::ltrb(10, 10, 31, 31),
    Box::ltrb(10, 10, 30, 30), Box::ltrb(2, 20, 46, 21), Box::ltrb(20, 2, 21, 46),
    Box::ltrb(7, 7, 8, 8),     Box::ltrb(5, 9, 7, 12),   Box::ltrb(0, 0, 48, 48),
    Box::ltrb(11, 3, 14, 45),
};

// Slivers and the single pixel are the hard cases: in 2,20 to 46,21 the top and bottom sides are
// the same row, and drawing it once for each would turn it white again. The corners, shared by two
// sides, have the same risk.
TEST(Frame, CoversTheInnerBorderOnce) {
    for (const Box& r : kRects) {
        const PixelBuffer p = draw([&](tb::FillTarget& t) { tb::scanFrame(r, t); });
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(covered(p, x, y), ref::onFrame(r, x, y))
                    << "rect " << r << " pixel " << x << "," << y;
    }
}

TEST(Oval, WholeArcIsTheInscribedEllipse) {
    for (const Box& r : kRects) {
        // An arc of a full turn or more, in either direction, must fill the oval exactly once,
        // wherever it starts. Were 720 drawn as two turns, the second would erase the first.
        for (int arc : {360, -360, 720, 32767}) {
            const PixelBuffer p = draw([&](tb::FillTarget& t) { tb::scanWedge(r, 17, arc, t); });
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    ASSERT_EQ(covered(p, x, y), ref::inOval(r, x, y))
                        << "rect " << r << " arc " << arc << " pixel " << x << "," << y;
        }
    }
}

TEST(Oval, IsSymmetricAboutBothAxes) {
    const Box r = Box::ltrb(5, 9, 38, 40);
    const PixelBuffer p = draw([&](tb::FillTarget& t) { tb::scanWedge(r, 0, 360, t); });
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // Right and bottom are exclusive, hence the -1. Here mx = 42 - x, so column 5 pairs
            // with 37 and the middle column 21 with itself; my = 48 - y pairs row 9 with 39.
            const int mx = r.left + r.right - 1 - x, my = r.top + r.bottom - 1 - y;
            ASSERT_EQ(covered(p, x, y), covered(p, mx, y)) << x << "," << y;
            ASSERT_EQ(covered(p, x, y), covered(p, x, my)) << x << "," << y;
        }
}

TEST(Wedge, MatchesTheReferenceAngles) {
    struct Case {
        int start, arc;
    };
    // The cases include negative starts, starts past 360, arcs crossing 0, arcs over half a turn,
    // a one-degree sliver and a 359-degree arc that leaves a one-degree gap.
    const std::vector<Case> cases = {{0, 45},   {60, 45},  {120, 45}, {180, 45}, {240, 45},
                                     {300, 45}, {350, 20}, {-30, 60}, {90, 180}, {10, 300},
                                     {45, -90}, {400, 10}, {0, 1},    {270, 359}};
    for (const Box& r : kRects) {
        for (const Case& c : cases) {
            const PixelBuffer p =
                draw([&](tb::FillTarget& t) { tb::scanWedge(r, c.start, c.arc, t); });
            // The reference is given a non-negative arc, so a negative one is turned round to
            // begin at its other end: 45 with -90 becomes start -45 with arc 90.
            const int start = c.arc < 0 ? c.start + c.arc : c.start;
            const int arc = c.arc < 0 ? -c.arc : c.arc;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    // For a pixel the reference calls Either, both results are accepted and
                    // nothing is asserted.
                    const ref::Verdict v = ref::inWedge(r, x, y, start, arc);
                    if (v == ref::Verdict::Either)
                        continue;
                    ASSERT_EQ(covered(p, x, y), v == ref::Verdict::In)
                        << "rect " << r << " wedge " << c.start << "+" << c.arc << " pixel " << x
                        << "," << y;
                }
        }
    }
}

TEST(Wedge, FortyFiveDegreesEndsAtTheCornerWhateverTheShape) {
    // On a wide rectangle the diagonal from the centre to the top-right corner splits [0, 45)
    // from [45, 90): pixels just above it are in the first wedge, just below in the second.
    const Box r = Box::ltrb(0, 0, 40, 10);
    // Angles are stretched with the rectangle. Taking pixel centres, the diagonal at x = 28.5 is
    // at y = 5 - 8.5 / 4 = 2.875, so pixel 28,2 (centre 2.5) is above it and 28,4 (centre 4.5)
    // below. With true angles 28,2 would be about 74 degrees from the top and fall in the second
    // wedge.
    const PixelBuffer first = draw([&](tb::FillTarget& t) { tb::scanWedge(r, 0, 45, t); });
    const PixelBuffer second = draw([&](tb::FillTarget& t) { tb::scanWedge(r, 45, 45, t); });
    EXPECT_TRUE(covered(first, 21, 4));   // just right of the top centre
    EXPECT_TRUE(covered(second, 38, 4));  // right, just above the middle row
    EXPECT_TRUE(covered(first, 28, 2));   // above the diagonal through (20,5)-(40,0)
    EXPECT_TRUE(covered(second, 28, 4));  // below it
}

TEST(Wedge, NeighboursTileTheOvalWithoutGapOrOverlap) {
    for (const Box& r : kRects) {
        for (int step : {1, 7, 45, 60, 90, 100, 180}) {
            for (int origin : {0, 13, -200}) {
                // All wedges go into one target, so an overlap cancels to white and a gap stays
                // white; either differs from the whole oval. The last arc is cut to end at 360:
                // step 7 ends with 3 degrees from 357, step 100 with 60 from 300.
                const PixelBuffer tiled = draw([&](tb::FillTarget& t) {
                    for (int a = 0; a < 360; a += step)
                        tb::scanWedge(r, origin + a, std::min(step, 360 - a), t);
                });
                const PixelBuffer whole =
                    draw([&](tb::FillTarget& t) { tb::scanWedge(r, 0, 360, t); });
                ASSERT_SAME_IMAGE(tiled, whole)
                    << "rect " << r << " step " << step << " from " << origin;
            }
        }
    }
}

// Compares scanWedge with itself, start and -arc against start - arc and arc, so the two must
// agree on every pixel, edges included. The actual direction is pinned by the 45, -90 case in
// MatchesTheReferenceAngles.
TEST(Wedge, NegativeArcRunsCounterClockwise) {
    const Box r = Box::ltrb(3, 5, 40, 44);
    for (int start : {0, 45, 100, 359}) {
        for (int arc : {10, 45, 179, 181, 300}) {
            const PixelBuffer back =
                draw([&](tb::FillTarget& t) { tb::scanWedge(r, start, -arc, t); });
            const PixelBuffer fwd =
                draw([&](tb::FillTarget& t) { tb::scanWedge(r, start - arc, arc, t); });
            ASSERT_SAME_IMAGE(back, fwd) << start << " " << arc;
        }
    }
}

TEST(Shapes, EmptyRectanglesAndZeroArcsDrawNothing) {
    const PixelBuffer blank(kSize, kSize, tb::kWhite);
    // These have no width, no height, and right and bottom less than left and top; the inverted
    // one must count as empty and not be normalised.
    for (const Box& r : std::vector<Box>{Box::ltrb(10, 10, 10, 20), Box::ltrb(10, 10, 20, 10),
                                         Box::ltrb(20, 20, 10, 10)}) {
        EXPECT_SAME_IMAGE(draw([&](tb::FillTarget& t) { tb::scanFrame(r, t); }), blank);
        EXPECT_SAME_IMAGE(draw([&](tb::FillTarget& t) { tb::scanWedge(r, 0, 360, t); }), blank);
    }
    EXPECT_SAME_IMAGE(
        draw([&](tb::FillTarget& t) { tb::scanWedge(tb::Box::ltrb(4, 4, 40, 40), 30, 0, t); }),
        blank);
}

TEST(Shapes, ClippingKeepsExactlyThePixelsInsideTheRegion) {
    // The two boxes are apart, with columns 20 to 29 between them, so a single row, such as row
    // 15, is cut into two visible pieces.
    tb::Region clip;
    clip.add(tb::Box::ltrb(0, 0, 20, 48));
    clip.add(tb::Box::ltrb(30, 10, 48, 25));
    const Box r = Box::ltrb(2, 3, 45, 46);
    // Where the wedge touches the frame the two cancel, but they do so in both images, so the
    // comparison still holds. Outside the clip the buffer must keep its white.
    auto shapes = [&](tb::FillTarget& t) {
        tb::scanFrame(r, t);
        tb::scanWedge(r, 20, 200, t);
    };
    const PixelBuffer clipped = draw(shapes, clip);
    const PixelBuffer whole = draw(shapes);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(clipped.at(x, y), clip.contains(x, y) ? whole.at(x, y) : tb::kWhite)
                << x << "," << y;
}

TEST(Shapes, ExtremeCornersDrawOnlyWhatShowsAndRestoreWhenRepeated) {
    // Rectangles reaching the ends of the 16-bit range; only a corner of each reaches the
    // buffer, and drawing each twice must leave every pixel as it was.
    const std::vector<Box> rects = {
        Box::ltrb(-32768, -32768, 32767, 32767), Box::ltrb(0, 0, 32767, 32767),
        Box::ltrb(-32768, -32768, 10, 10), Box::ltrb(20, -32768, 32767, 30),
        tb::Box::ltrb(-32768, 5, 6, 32767)};
    for (const Box& r : rects) {
        const PixelBuffer twice = draw([&](tb::FillTarget& t) {
            // Both passes draw into the same target, so each pixel is inverted an even number of
            // times. The sides here are up to 65535 long, more than a signed 16-bit value can
            // hold.
            for (int i = 0; i < 2; ++i) {
                tb::scanFrame(r, t);
                for (int a = 0; a < 360; a += 60)
                    tb::scanWedge(r, a, 45, t);
            }
        });
        EXPECT_SAME_IMAGE(twice, PixelBuffer(kSize, kSize, tb::kWhite)) << "rect " << r;
        // The double drawing would also pass if nothing were drawn at all, so one full oval is
        // checked against the reference too, on a sparse grid of 7 rows by 10 columns.
        const PixelBuffer once = draw([&](tb::FillTarget& t) { tb::scanWedge(r, 0, 360, t); });
        for (int y = 0; y < kSize; y += 7)
            for (int x = 0; x < kSize; x += 5)
                ASSERT_EQ(covered(once, x, y), ref::inOval(r, x, y)) << x << "," << y;
    }
}

}  // namespace
