// Ports: drawing stays inside the visible region, exclusive-or drawing held back gives exactly
// what drawing at once gives, and a flush sends what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "core/Port.h"
#include "core/Shapes.h"
#include "support/Gray.h"
#include "support/ImageCompare.h"
#include "support/Reference.h"
#include "support/Regions.h"

namespace {

using tb::Box;
using tb::Region;

constexpr int kW = 64, kH = 48;

// Keeps what each present was given.
struct RecordingScreen : tb::Screen {
    std::vector<std::vector<Box>> presents;
    tb::PixelBuffer shown{kW, kH, tb::kWhite};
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

TEST(Port, FlushSendsWhatChangedInsideTheAreaAndKeepsTheRest) {
    RecordingScreen screen;
    tb::Port port(kW, kH, &screen);
    port.pen().mode = tb::TransferMode::Copy;
    port.frameRect({5, 5, 10, 12});    // rows 5..9, columns 5..11
    port.frameRect({30, 40, 35, 60});  // rows 30..34, columns 40..59

    // The pixels of a frame: its box less the inside.
    const auto frameOf = [](const Box& b) {
        return support::withHole(b, Box::ltrb(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1));
    };
    const Region top(Box::ltrb(0, 0, kW, 20));
    port.flush(top);
    ASSERT_EQ(screen.presents.size(), 1u);
    const Region sent = regionOf(screen.presents[0]);
    EXPECT_TRUE(support::samePixels(sent, frameOf(tb::Box::ltrb(5, 5, 12, 10))))
        << "what changed, and only that";
    EXPECT_TRUE(support::samePixels(port.changed(), frameOf(tb::Box::ltrb(40, 30, 60, 35))))
        << "the rest waits";

    port.flush(port.visibleRegion());
    EXPECT_TRUE(
        support::samePixels(regionOf(screen.presents[1]), frameOf(tb::Box::ltrb(40, 30, 60, 35))));
    EXPECT_SAME_IMAGE(screen.shown, port.pixels());

    port.flush(port.visibleRegion());  // nothing changed: a present with no areas
    ASSERT_EQ(screen.presents.size(), 3u);
    EXPECT_TRUE(screen.presents[2].empty());
}

TEST(Port, DrawingStaysInsideTheVisibleRegion) {
    for (tb::TransferMode mode : {tb::TransferMode::Copy, tb::TransferMode::Xor}) {
        tb::Port port(kW, kH);
        Region visible(Box::ltrb(0, 0, 32, kH));
        visible.add(tb::Box::ltrb(40, 0, kW, 10));
        port.setVisibleRegion(visible);
        port.pen().mode = mode;
        port.paintArc({-10, -10, 60, 80}, 0, 360);
        port.frameRect({-10, -10, 60, 80});
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!visible.contains(x, y)) {
                    ASSERT_EQ(port.pixels().at(x, y), tb::kWhite) << x << "," << y;
                }
    }
}

TEST(Port, ExclusiveOrDrawnTwiceTouchesNothingAndSendsNothing) {
    RecordingScreen screen;
    tb::Port port(kW, kH, &screen);
    port.pen() = {tb::TransferMode::Xor, support::kGray};
    for (int i = 0; i < 2; ++i) {
        port.frameRect({3, 4, 40, 60});
        for (int a = 0; a < 360; a += 60)
            port.paintArc({3, 4, 40, 60}, a, 45);
    }
    port.flush(port.visibleRegion());
    ASSERT_EQ(screen.presents.size(), 1u);
    EXPECT_TRUE(screen.presents[0].empty());
    EXPECT_SAME_IMAGE(port.pixels(), tb::PixelBuffer(kW, kH, tb::kWhite));
}

// Random sequences of shapes in random modes and patterns, with flushes in between, give the
// same pixels and the same screen as drawing every shape at once.
TEST(Port, HeldDrawingMatchesDrawingAtOnce) {
    std::mt19937 rng(99);
    const tb::Pattern patterns[] = {
        tb::kBlackPattern, support::kGray, {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}}};
    for (int round = 0; round < 100; ++round) {
        RecordingScreen screen;
        tb::Port port(kW, kH, &screen);
        const Region visible =
            round % 3 == 0 ? support::withHole(Box::ltrb(0, 0, kW, kH), Box::ltrb(20, 10, 40, 30))
                           : Region(Box::ltrb(0, 0, kW, kH));
        port.setVisibleRegion(visible);
        tb::PixelBuffer direct(kW, kH, tb::kWhite);
        tb::ChangedArea ignored(kW, kH);
        for (int op = 0; op < 12; ++op) {
            std::uniform_int_distribution<int> coord(-20, 80);
            tb::Rect r{static_cast<short>(coord(rng)), static_cast<short>(coord(rng)),
                       static_cast<short>(coord(rng)), static_cast<short>(coord(rng))};
            const int start = static_cast<int>(rng() % 360),
                      arc = static_cast<int>(rng() % 400) - 200;
            tb::Pen pen{
                rng() % 4 == 0 ? static_cast<tb::TransferMode>(rng() % 4) : tb::TransferMode::Xor,
                patterns[rng() % 3]};
            port.pen() = pen;
            const bool frame = rng() % 2 == 0;
            frame ? port.frameRect(r) : port.paintArc(r, start, arc);
            tb::FillTarget at(direct.bounds(), visible, tb::FillSpans(direct, pen, ignored));
            frame ? tb::scanFrame(tb::Box::fromRect(r), at)
                  : tb::scanWedge(tb::Box::fromRect(r), start, arc, at);
            if (rng() % 4 == 0)
                port.flush(port.visibleRegion());
        }
        port.flush(port.visibleRegion());
        ASSERT_SAME_IMAGE(port.pixels(), direct) << "round " << round;
        ASSERT_SAME_IMAGE(screen.shown, direct) << "round " << round;
    }
}

tb::Rect rectOf(const Box& b) {
    return {static_cast<short>(b.top), static_cast<short>(b.left), static_cast<short>(b.bottom),
            static_cast<short>(b.right)};
}

// The smallest frames and wedges, which random rectangles rarely make: one pixel, one wide,
// one high and two wide, at the port's edges too, in a clip with a one-column gap, held once,
// twice (they cancel) and three times beside a frame that does not cancel, against drawing at
// once; a frame held alone also against the frame's own pixels.
TEST(Port, HeldSmallestShapesMatchDrawingAtOnce) {
    std::vector<Box> rects;
    for (const auto& [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}, {2, 6}, {6, 2}, {2, 2}, {1, 2}}) {
        for (const auto& [x, y] : {std::pair{10, 10}, {0, 0}, {kW - w, kH - h}, {-1, 7}})
            rects.push_back(Box::xywh(x, y, w, h));
    }
    const Region clips[] = {Region(Box::ltrb(0, 0, kW, kH)),
                            support::withHole(Box::ltrb(0, 0, kW, kH), Box::ltrb(11, 0, 12, kH))};
    const Box beside = Box::ltrb(30, 20, 33, 26);
    const tb::Pen pen{tb::TransferMode::Xor, tb::kBlackPattern};
    for (const Region& clip : clips) {
        for (const Box& r : rects) {
            for (const bool frame : {true, false}) {
                for (const int copies : {1, 2, 3}) {
                    tb::Port port(kW, kH);
                    port.setVisibleRegion(clip);
                    port.pen() = pen;
                    tb::PixelBuffer direct(kW, kH, tb::kWhite);
                    tb::ChangedArea ignored(kW, kH);
                    tb::FillTarget at(direct.bounds(), clip, tb::FillSpans(direct, pen, ignored));
                    for (int i = 0; i < copies; ++i) {
                        frame ? port.frameRect(rectOf(r)) : port.paintArc(rectOf(r), 45, 135);
                        frame ? tb::scanFrame(r, at) : tb::scanWedge(r, 45, 135, at);
                    }
                    if (copies == 3) {
                        port.frameRect(rectOf(beside));
                        tb::scanFrame(beside, at);
                    }
                    port.flush(port.visibleRegion());
                    ASSERT_SAME_IMAGE(port.pixels(), direct)
                        << (frame ? "frame " : "wedge ") << r << " held " << copies << " times";
                    if (!frame || copies != 1)
                        continue;
                    for (int y = 0; y < kH; ++y) {
                        for (int x = 0; x < kW; ++x) {
                            ASSERT_EQ(port.pixels().at(x, y) == tb::kBlack,
                                      clip.contains(x, y) && ref::onFrame(r, x, y))
                                << "frame " << r << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// Shapes drawn, the visible region changed, and the same shapes drawn again (erasing them in
// exclusive-or) are drawn in the region of their time: held shapes are settled in the region
// they were drawn in, and an oval prepared for the old region is not taken for the new one.
TEST(Port, ShapesDrawnAcrossAChangeOfTheVisibleRegionKeepEachTheirRegion) {
    const Box whole = Box::ltrb(0, 0, kW, kH);
    const Box corner = Box::ltrb(0, 0, 30, 20);
    const Box band = Box::ltrb(10, 25, kW, 40);
    const Box r = Box::ltrb(4, 6, 50, 44);
    struct Change {
        Region before, after;
    };
    const Change changes[] = {{Region(corner), Region(whole)},
                              {Region(whole), Region(corner)},
                              {Region(band), Region(corner)},
                              {support::withHole(whole, corner), Region(band)}};
    for (const tb::TransferMode mode : {tb::TransferMode::Xor, tb::TransferMode::Or}) {
        for (const Change& change : changes) {
            for (const bool flushBetween : {false, true}) {
                tb::Port port(kW, kH);
                port.pen() = {mode, support::kGray};
                tb::PixelBuffer direct(kW, kH, tb::kWhite);
                tb::ChangedArea ignored(kW, kH);
                for (const Region* visible : {&change.before, &change.after}) {
                    port.setVisibleRegion(*visible);
                    tb::FillTarget at(direct.bounds(), *visible,
                                      tb::FillSpans(direct, port.pen(), ignored));
                    for (int a = 0; a < 360; a += 60) {
                        port.paintArc(rectOf(r), a, 45);
                        tb::scanWedge(r, a, 45, at);
                    }
                    if (flushBetween)
                        port.flush(port.visibleRegion());
                }
                port.flush(port.visibleRegion());
                ASSERT_SAME_IMAGE(port.pixels(), direct)
                    << "mode " << static_cast<int>(mode) << ", from " << change.before << " to "
                    << change.after << (flushBetween ? ", a flush between" : "");
            }
        }
    }
}

// A flush sends only what is visible when it is made, even of pixels changed while more was.
TEST(Port, AFlushSendsOnlyWhatIsVisibleNow) {
    RecordingScreen screen;
    tb::Port port(kW, kH, &screen);
    port.fillBox(port.bounds(), 0x00336699);
    port.pen() = {tb::TransferMode::Xor, support::kGray};
    port.frameRect({2, 2, 40, 60});
    const Region left(Box::ltrb(0, 0, 20, kH));
    port.setVisibleRegion(left);
    port.flush(Region(port.bounds()));
    ASSERT_EQ(screen.presents.size(), 1u);
    const Region sent = regionOf(screen.presents[0]);
    EXPECT_TRUE(support::samePixels(sent.intersected(left), sent)) << "sent " << sent;
    EXPECT_TRUE(support::samePixels(sent, left)) << "sent " << sent;
}

TEST(Port, ImagesAndFillsAreClippedToTheVisibleRegion) {
    RecordingScreen screen;
    tb::Port port(kW, kH, &screen);
    const Region visible = support::withHole(port.bounds(), Box::ltrb(20, 10, 40, 30));
    port.setVisibleRegion(visible);
    tb::PixelBuffer image(kW + 10, kH + 10, 0x00336699);
    port.drawImage(image, -5, -5);
    port.fillBox(tb::Box::ltrb(30, 0, 50, kH), 0x00C08040);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const tb::Pixel expected = !visible.contains(x, y) ? tb::kWhite
                                       : (x >= 30 && x < 50)   ? 0x00C08040
                                                               : 0x00336699;
            ASSERT_EQ(port.pixels().at(x, y), expected) << x << ", " << y;
        }
    }
    port.flush(port.visibleRegion());
    EXPECT_TRUE(support::samePixels(regionOf(screen.presents[0]), visible))
        << "what changed, and only that";
}

// An image lands with its top-left pixel where it is asked, whichever side of the port's
// edges that is: each pixel comes from its own column and row of the image.
TEST(Port, ImagesLandWhereTheyAreAsked) {
    tb::PixelBuffer image(23, 17);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.at(x, y) = 0x00010000u * static_cast<tb::Pixel>(x) + static_cast<tb::Pixel>(y);
    for (const auto& [left, top] : {std::pair{0, 0}, {7, 3}, {-5, 4}, {50, -6}}) {
        tb::Port port(kW, kH);
        port.setVisibleRegion(support::withHole(port.bounds(), Box::ltrb(20, 10, 40, 30)));
        port.drawImage(image, left, top);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inImage =
                    x >= left && x < left + image.width() && y >= top && y < top + image.height();
                const tb::Pixel expected = inImage && port.visibleRegion().contains(x, y)
                                               ? image.at(x - left, y - top)
                                               : tb::kWhite;
                ASSERT_EQ(port.pixels().at(x, y), expected)
                    << "image at " << left << "," << top << ", pixel " << x << "," << y;
            }
        }
    }
}

// A screen that shows its pixels from memory of its own and offers it, once, to a port of its
// size: the port draws there, and its presents hand over that memory.
struct MemoryScreen : tb::Screen {
    std::vector<tb::Pixel> memory = std::vector<tb::Pixel>(kW * kH, 0x00123456);
    bool handedOut = false;
    int presentsOfMemory = 0, presentsOfOther = 0;
    tb::Pixel* drawingMemory(int width, int height) override {
        if (handedOut || width != kW || height != kH)
            return nullptr;
        handedOut = true;
        return memory.data();
    }
    void present(const tb::PixelBuffer& pixels, const std::vector<Box>&) override {
        ++(pixels.pixels().data() == memory.data() ? presentsOfMemory : presentsOfOther);
    }
};

TEST(Port, DrawsInTheMemoryItsScreenOffers) {
    MemoryScreen screen;
    tb::Port port(kW, kH, &screen);
    EXPECT_TRUE(std::all_of(screen.memory.begin(), screen.memory.end(), [](tb::Pixel p) {
        return p == tb::kWhite;
    })) << "a port starts white, in the screen's memory too";

    tb::Port alone(kW, kH);
    for (tb::Port* p : {&port, &alone}) {
        p->fillBox(Box::ltrb(3, 4, 30, 20), 0x00336699);
        p->pen() = {tb::TransferMode::Xor, support::kGray};
        p->frameRect({2, 2, 40, 60});
        p->paintArc({2, 2, 40, 60}, 45, 45);
        p->flush(p->visibleRegion());
    }
    EXPECT_EQ(screen.presentsOfMemory, 1);
    EXPECT_EQ(screen.presentsOfOther, 0);
    EXPECT_TRUE(
        std::equal(screen.memory.begin(), screen.memory.end(), alone.pixels().pixels().begin()))
        << "the screen's memory holds what a port of its own would";
    EXPECT_SAME_IMAGE(port.pixels(), alone.pixels());

    // The memory went to the first port: another keeps its own, and draws there.
    tb::Port second(kW, kH, &screen);
    second.fillBox(second.bounds(), tb::kBlack);
    second.flush(second.visibleRegion());
    EXPECT_EQ(screen.presentsOfOther, 1);
    EXPECT_EQ(screen.memory[0], port.pixels().at(0, 0));
}

}  // namespace
