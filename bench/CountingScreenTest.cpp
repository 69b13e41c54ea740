// The counting screen elastrack-bench puts between the port and its window: what it counts per
// present, and that the window behind it sees exactly what it would see without it.
#include "CountingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Port.h"
#include "host/headless/HeadlessHost.h"

namespace {

using bench::CountingScreen;
using bench::PresentCount;

struct Stage {
    tb::HeadlessHost host;
    std::unique_ptr<tb::HostWindow> window =
        host.openWindow({"counted", tb::Box::fromSize(64, 48)});
    CountingScreen screen{window.get()};
    tb::Port port{64, 48, &screen};

    Stage() {
        port.fillBox(port.bounds(), tb::kWhite);
        port.flush(port.visibleRegion());
    }
    const tb::PixelBuffer& shown() const {
        return static_cast<tb::HeadlessWindow&>(*window).shown();
    }
};

TEST(CountingScreenTest, CountsSentAndChangedPixelsPerPresent) {
    Stage s;
    s.screen.startCounting(s.port.pixels());
    // 1: a 10x10 box turns black. 2: the same box again: sent, nothing changes. 3: a box that
    // half overlaps it turns black: only its new half changes. 4: nothing to send.
    const tb::Box first = tb::Box::ltrb(4, 4, 14, 14), second = tb::Box::ltrb(9, 4, 19, 14);
    s.port.fillBox(first, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    s.port.fillBox(first, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    s.port.fillBox(second, tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    s.port.flush(s.port.visibleRegion());
    const std::vector<PresentCount> counts = s.screen.stopCounting();

    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].changed, 100);
    EXPECT_EQ(counts[1].changed, 0);
    EXPECT_EQ(counts[2].changed, 50);
    EXPECT_EQ(counts[3].changed, 0);
    EXPECT_EQ(counts[3].sent, 0);
    EXPECT_EQ(counts[3].boxes, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(counts[i].sent, 100) << "present " << i;
        EXPECT_GE(counts[i].boxes, 1) << "present " << i;
    }
    // The window behind it was shown everything.
    EXPECT_EQ(s.shown(), s.port.pixels());
}

TEST(CountingScreenTest, ExclusiveOrDrawnTwiceChangesNothing) {
    Stage s;
    s.screen.startCounting(s.port.pixels());
    s.port.pen().mode = tb::TransferMode::Xor;
    const tb::Rect band{5, 5, 40, 60};  // top, left, bottom, right
    s.port.frameRect(band);
    s.port.flush(s.port.visibleRegion());
    s.port.frameRect(band);
    s.port.flush(s.port.visibleRegion());
    const std::vector<PresentCount> counts = s.screen.stopCounting();

    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[0].changed, 0);
    // The second present undoes exactly the first.
    EXPECT_EQ(counts[1].changed, counts[0].changed);
    EXPECT_EQ(s.shown(), tb::PixelBuffer(64, 48));
}

TEST(CountingScreenTest, NotesNothingWhileNotCounting) {
    Stage s;
    s.port.fillBox(tb::Box::ltrb(0, 0, 8, 8), tb::kBlack);
    s.port.flush(s.port.visibleRegion());
    EXPECT_TRUE(s.screen.stopCounting().empty());
    EXPECT_EQ(s.shown(), s.port.pixels());
}

// A screen that takes the areas of a flush in bands and notes the areas it is given.
class BandedScreen : public tb::Screen {
  public:
    void present(const tb::PixelBuffer&, const std::vector<tb::Box>& areas) override {
        given.push_back(areas);
    }
    tb::SendShape sendShape() const override { return {8, 16}; }

    std::vector<std::vector<tb::Box>> given;
};

TEST(CountingScreenTest, ThePortSendsWhatItSendsWithoutIt) {
    BandedScreen direct, behind;
    CountingScreen screen(&behind);
    tb::Port plain(64, 48, &direct), counted(64, 48, &screen);
    screen.startCounting(counted.pixels());
    for (tb::Port* port : {&plain, &counted}) {
        port->pen().mode = tb::TransferMode::Xor;
        port->frameRect({5, 5, 40, 60});
        port->paintArc({5, 5, 40, 60}, 0, 45);
        port->flush(port->visibleRegion());
    }
    const std::vector<PresentCount> counts = screen.stopCounting();

    ASSERT_EQ(direct.given.size(), 1u);
    EXPECT_EQ(behind.given, direct.given);
    ASSERT_EQ(counts.size(), 1u);
    // Bands of eight rows send more than the frame and the wedge, which change.
    EXPECT_GT(counts[0].sent, counts[0].changed);
    EXPECT_EQ(counts[0].changed,
              static_cast<std::int64_t>(std::count(counted.pixels().pixels().begin(),
                                                   counted.pixels().pixels().end(), tb::kBlack)));
}

}  // namespace
