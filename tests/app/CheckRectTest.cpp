// CheckRect puts a rectangle's edges in order, in place.
#include <gtest/gtest.h>

#include "Elastrack.h"
#include "support/Printers.h"

namespace {

TEST(CheckRect, NormalisesInPlaceAndReturnsItsArgument) {
    struct Case {
        Rect in, out;
    };
    const Case cases[] = {
        {{0, 0, 10, 20}, {0, 0, 10, 20}},        // already normalised
        {{10, 10, -5, -20}, {-5, -20, 10, 10}},  // negative corners, both swapped
        {{10, 0, 5, 20}, {5, 0, 10, 20}},        // only top and bottom
        {{0, 30, 10, 20}, {0, 20, 10, 30}},      // only left and right
        {{7, 7, 7, 7}, {7, 7, 7, 7}},            // equal edges stay
        {{5, 9, 5, 3}, {5, 3, 5, 9}},
        {{32767, 32767, -32768, -32768}, {-32768, -32768, 32767, 32767}},
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        EXPECT_EQ(CheckRect(&r), &r);
        EXPECT_EQ(r, c.out);
        EXPECT_EQ(CheckRect(&r), &r);
        EXPECT_EQ(r, c.out) << "a second call changes nothing";
    }
}

}  // namespace
