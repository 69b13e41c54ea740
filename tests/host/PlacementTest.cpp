/*
 * Checks tb::placed, which works along one axis: given a window's position and length and a
 * screen's start and length, it returns where the window goes. A window that fits stays put, one
 * past either end is moved just far enough, and one longer than the screen begins at the screen's
 * start.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "host/shared/Placement.h"

namespace {

struct PlacementCase {
    const char* name;
    // Positions share one coordinate space and may be negative; the screen ends at screenStart +
    // screenSize, exclusive.
    int at, size, screenStart, screenSize;
    int placed;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name << ": " << c.size << " long at " << c.at << " on a screen of " << c.screenSize
        << " from " << c.screenStart << " goes to " << c.placed;
}

class Placed : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placed, KeepsTheWindowOnTheScreen) {
    const PlacementCase& c = GetParam();
    // Past the end, the window moves to the screen's end less its size: 0 + 1024 - 200 = 824. The
    // start wins over that: for 800 on a screen of 738 from 30, 768 - 800 = -32 lies before it, so
    // 30 is expected.
    EXPECT_EQ(tb::placed(c.at, c.size, c.screenStart, c.screenSize), c.placed);
}

// Screens from 0 and from elsewhere (a second monitor to the left, or one below a title bar).
INSTANTIATE_TEST_SUITE_P(
    Cases, Placed,
    testing::Values(PlacementCase{"fitsStaysPut", 100, 200, 0, 1024, 100},
                    PlacementCase{"fitsAtTheStart", 0, 200, 0, 1024, 0},
                    PlacementCase{"fitsToTheLastPixel", 824, 200, 0, 1024, 824},
                    PlacementCase{"exactlyTheScreen", 0, 1024, 0, 1024, 0},
                    PlacementCase{"beyondTheEndMovesBack", 900, 200, 0, 1024, 824},
                    PlacementCase{"whollyBeyondTheEnd", 5000, 200, 0, 1024, 824},
                    PlacementCase{"beforeTheStartMovesOn", -50, 200, 0, 1024, 0},
                    PlacementCase{"largerGoesToTheStart", 300, 2000, 0, 1024, 0},
                    PlacementCase{"largerBeforeTheStart", -300, 2000, 0, 1024, 0},
                    PlacementCase{"offsetScreenFits", -1500, 200, -1920, 1920, -1500},
                    PlacementCase{"offsetScreenBeyondTheEnd", -100, 200, -1920, 1920, -200},
                    PlacementCase{"offsetScreenBeforeTheStart", -2500, 200, -1920, 1920, -1920},
                    PlacementCase{"offsetScreenLarger", 40, 800, 30, 738, 30},
                    PlacementCase{"emptyScreen", 40, 200, 30, 0, 30}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

}  // namespace
