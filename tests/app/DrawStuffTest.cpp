// The band figure: its geometry against the reference, and the exclusive-or erase it rests on.
#include <gtest/gtest.h>

#include "Elastrack.h"
#include "support/Gray.h"
#include "support/HeadlessSession.h"
#include "support/ImageCompare.h"
#include "support/Reference.h"

namespace {

using support::HeadlessSession;
using support::kGray;

class DrawStuffTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPort(session.port.get());
        PenMode(srcXor);
        PenPat(&kGray);
    }
    HeadlessSession session;
};

TEST_F(DrawStuffTest, DrawnTwiceRestoresEveryPixelAndLeavesTheBandAlone) {
    const Rect bands[] = {
        {20, 30, 80, 140},               // dragged down and right
        {80, 140, 20, 30},               // up and left
        {20, 140, 80, 30},               // down and left
        {80, 30, 20, 140},               // up and right
        {40, 50, 40, 120},               // zero height
        {40, 50, 100, 50},               // zero width
        {33, 44, 34, 45},                // one pixel
        {-50, -60, 60, 70},              // partly outside
        {-300, -400, -200, -100},        // wholly outside
        {300, 400, 32767, 32767},        // wholly outside, far corner
        {10, 10, 32767, 32767},          // far corner
        {-32768, -32768, 32767, 32767},  // the whole range
        {32767, -32768, -32768, 32767},
    };
    const tb::PixelBuffer before = session.port->pixels();
    for (const Rect& band : bands) {
        Rect copy = band;
        DrawStuff(&copy);
        EXPECT_EQ(copy, band);
        DrawStuff(&copy);
        EXPECT_EQ(copy, band);
        ASSERT_SAME_IMAGE(session.port->pixels(), before) << "band " << band;
    }
}

TEST_F(DrawStuffTest, FigureIsTheFrameAndSixWedgesInTheGrayPattern) {
    // Each of the seven shapes combines on its own: a pixel inverts once per shape covering it,
    // and only under the pattern's 1 bits.
    const Rect bands[] = {{15, 12, 100, 150}, {100, 150, 15, 12}, {5, 20, 44, 61}};
    for (const Rect& band : bands) {
        const tb::PixelBuffer before = session.port->pixels();
        Rect copy = band;
        DrawStuff(&copy);
        Rect n = band;
        CheckRect(&n);
        const tb::Box r = tb::Box::fromRect(n);
        int gapPixels = 0, wedgePixels = 0;
        for (int y = 0; y < HeadlessSession::kHeight; ++y)
            for (int x = 0; x < HeadlessSession::kWidth; ++x) {
                int wedges = 0;
                bool unsure = false;
                for (int start = 0; start < 360; start += 60) {
                    const ref::Verdict v = ref::inWedge(r, x, y, start, 45);
                    unsure |= v == ref::Verdict::Either;
                    wedges += v == ref::Verdict::In ? 1 : 0;
                }
                if (unsure)
                    continue;
                if (ref::inOval(r, x, y))
                    ++(wedges > 0 ? wedgePixels : gapPixels);
                const int covers = wedges + (ref::onFrame(r, x, y) ? 1 : 0);
                const bool inverted = (covers % 2 == 1) && ref::patternBit(kGray, x, y);
                const tb::Pixel want = before.at(x, y) ^ (inverted ? tb::kColourBits : 0);
                ASSERT_EQ(session.port->pixels().at(x, y), want)
                    << "band " << band << " pixel " << x << "," << y;
            }
        EXPECT_GT(gapPixels, 0) << "the 15-degree gaps hold oval pixels the fan leaves alone";
        EXPECT_GT(wedgePixels, gapPixels);
        DrawStuff(&copy);
    }
}

}  // namespace
