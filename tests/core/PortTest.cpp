// Ports: drawing stays inside the visible region, and a flush sends what changed, once.
#include <gtest/gtest.h>

#include <vector>

#include "core/Port.h"

namespace {

using tb::Box;
using tb::Region;

// Keeps what each present was given.
struct RecordingScreen : tb::Screen {
    std::vector<std::vector<Box>> presents;
    tb::PixelBuffer shown{64, 48, tb::kWhite};
    void present(const tb::PixelBuffer& pixels, const std::vector<Box>& areas) override {
        presents.push_back(areas);
        for (const Box& a : areas)
            shown.copyFrom(pixels, a);
    }
};

Region regionOf(const std::vector<Box>& boxes) {
    Region r;
    for (const Box& b : boxes)
        r.add(b);
    return r;
}

TEST(Port, FlushSendsOnlyWhatChangedInsideTheArea) {
    RecordingScreen screen;
    tb::Port port(64, 48, &screen);
    port.pen().mode = tb::TransferMode::Xor;
    port.frameRect({5, 5, 10, 12});    // rows 5..9, columns 5..11
    port.frameRect({30, 40, 35, 60});  // rows 30..34, columns 40..59

    port.flush(Region(Box{0, 0, 64, 20}));  // only the first frame is inside
    ASSERT_EQ(screen.presents.size(), 1u);
    EXPECT_TRUE(regionOf(screen.presents[0]).samePixels(Region(Box{5, 5, 12, 10})));

    port.flush(port.visibleRegion());  // the second frame is still waiting
    ASSERT_EQ(screen.presents.size(), 2u);
    EXPECT_TRUE(regionOf(screen.presents[1]).samePixels(Region(Box{40, 30, 60, 35})));
    EXPECT_TRUE(screen.shown == port.pixels());

    port.flush(port.visibleRegion());  // nothing changed: a present with no areas
    ASSERT_EQ(screen.presents.size(), 3u);
    EXPECT_TRUE(screen.presents[2].empty());
}

TEST(Port, DrawingStaysInsideTheVisibleRegion) {
    tb::Port port(64, 48);
    Region visible(Box{0, 0, 32, 48});
    visible.add({40, 0, 64, 10});
    port.setVisibleRegion(visible);
    port.pen().mode = tb::TransferMode::Copy;
    port.paintArc({-10, -10, 60, 80}, 0, 360);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (!visible.contains(x, y)) {
                ASSERT_EQ(port.pixels().at(x, y), tb::kWhite) << x << "," << y;
            }
    EXPECT_TRUE(port.changed().samePixels(port.changed().intersected(visible)));
}

TEST(Port, RepaintSendsTheWholeAreaAndSettlesIt) {
    RecordingScreen screen;
    tb::Port port(64, 48, &screen);
    port.fillBox({0, 0, 64, 48}, 0x00336699);
    port.repaint(port.visibleRegion());
    ASSERT_EQ(screen.presents.size(), 1u);
    EXPECT_TRUE(regionOf(screen.presents[0]).samePixels(Region(port.bounds())));
    EXPECT_TRUE(port.changed().empty());
    EXPECT_TRUE(screen.shown == port.pixels());
}

}  // namespace
